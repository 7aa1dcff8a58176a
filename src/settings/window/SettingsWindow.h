#pragma once

#include "settings/SettingsPane.h"
#include "settings/window/AboutPane.h"
#include "settings/window/GeneralPane.h"
#include "settings/window/ShortcutsPane.h"

#include <QTabWidget>
#include <QWidget>
#include <functional>

namespace wendlo {

// The settings window: a tab view of the General, Shortcuts and About panes, each tab with its pane's
// symbol, 580 by 600 points whichever pane is shown, titled "Wendlo Settings — " and the shown pane's
// title. The title follows every change of tab, by the mouse or by `selectPane`. On a screen too short
// for it (1080 pixels at scale 2) the window is as tall as the screen leaves room for, and every pane
// scrolls.
class SettingsWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int contentWidth = 580;
    static constexpr int contentHeight = 600;
    // What a window manager's title bar and a panel are allowed, on a screen too short for the window.
    static constexpr int frameAllowance = 40;
    static constexpr int minimumHeight = 320;

    // The window's height on a screen whose available area is `availableHeight` tall.
    static int fittedHeight(int availableHeight);

    explicit SettingsWindow(const SettingsWindowServices& services,
                            SettingsPane initialPane = SettingsPane::general);

    // Sets the window's height for a screen whose available area is `availableHeight` tall.
    void fitToScreenHeight(int availableHeight);

    SettingsPane selectedPane() const;
    void selectPane(SettingsPane pane);
    QTabWidget* tabView() const { return tabs_; }
    GeneralPane* generalPane() const { return general_; }
    ShortcutsPane* shortcutsPane() const { return shortcuts_; }
    AboutPane* aboutPane() const { return about_; }
    // The widget of `pane`'s tab.
    QWidget* paneWidget(SettingsPane pane) const;
    // Runs each time the window leaves the screen (closed by the user or the program).
    void setHiddenHandler(std::function<void()> handler) { hiddenHandler_ = std::move(handler); }
    // Runs after each change of the title.
    void setTitleHandler(std::function<void()> handler) { titleHandler_ = std::move(handler); }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void showTitle();

    QTabWidget* tabs_;
    GeneralPane* general_;
    ShortcutsPane* shortcuts_;
    AboutPane* about_;
    std::function<void()> hiddenHandler_;
    std::function<void()> titleHandler_;
};

} // namespace wendlo

#pragma once

#include "settings/SettingsPane.h"
#include "settings/window/AboutPane.h"
#include "settings/window/GeneralPane.h"
#include "settings/window/ShortcutsPane.h"

#include <QTabWidget>
#include <QWidget>
#include <functional>

namespace wendlo {

// The settings window: a tab view of the General, Shortcuts and About panes, 580 by 600 points
// whichever pane is shown, titled "Wendlo Settings — " and the shown pane's title. The title follows
// every change of tab, by the mouse or by `selectPane`.
class SettingsWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int contentWidth = 580;
    static constexpr int contentHeight = 600;

    explicit SettingsWindow(const SettingsWindowServices& services,
                            SettingsPane initialPane = SettingsPane::general);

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

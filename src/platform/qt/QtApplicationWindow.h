#pragma once

#include "platform/ApplicationWindows.h"

#include <QImage>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

namespace wendlo {

// A top-level window of the program's own that keeps the program's window list current: it is listed
// from the moment it is first shown until it closes, whichever way it closes (its title-bar button,
// `close()`, or being destroyed while open). Observers of the list are told of the close before the
// window goes; the window is still alive while they run, so a handler may drop its last owner only by
// deferring the destruction. It can draw itself offscreen, for tests and screenshots.
class QtApplicationWindow : public QWidget {
    Q_OBJECT
public:
    QtApplicationWindow(std::shared_ptr<ApplicationWindowList> windowList, ApplicationWindowStyle style,
                        QWidget* parent = nullptr);
    ~QtApplicationWindow() override;

    // Set while the window is listed (shown and not yet closed).
    std::optional<ApplicationWindowIdentifier> windowIdentifier() const { return windowIdentifier_; }
    // The window as drawn now, at its own size and a device pixel ratio of 1.
    QImage renderSnapshot();
    bool writeSnapshot(const std::string& pngPath);
    // makeKeyAndOrderFront: shows the window in front of the program's others and gives it the keyboard.
    void orderFront();
    // Centres the window on its screen's available area.
    void centerOnScreen();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void reportClose();

    std::shared_ptr<ApplicationWindowList> windowList_;
    ApplicationWindowStyle style_;
    std::optional<ApplicationWindowIdentifier> windowIdentifier_;
};

} // namespace wendlo

#pragma once

#include "platform/Observable.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wendlo {

// Identifies one window of the program's own for as long as it is open.
using ApplicationWindowIdentifier = std::uint64_t;

// A titled window with a title bar (the welcome window, the settings) or a floating panel (the
// switcher overlay): NSWindow or NSPanel.
enum class ApplicationWindowStyle { titled, panel };

// One of the program's own open windows, by value.
struct ApplicationWindow {
    ApplicationWindowIdentifier identifier = 0;
    std::string title;
    ApplicationWindowStyle style = ApplicationWindowStyle::titled;
};

struct ApplicationWindowEvent {
    enum class Kind { didOpen, willClose };
    Kind kind;
    ApplicationWindow window;
};

// The program's own window list (NSApp.windows with their will-close notifications): each window
// reports here when it appears on screen and when it is about to close, so that the program can ask
// which of its windows are open and be told as each opens and closes.
//
// A window is in the list from its `windowDidOpen` until its `windowWillClose`; observers of the close
// still find it in the list while they are told. Observers run on the main thread, in registration
// order, and may subscribe or unsubscribe (themselves or others) while being told. A window may hand
// over a way to draw itself into a PNG file, for screenshots of a run.
class ApplicationWindowList {
public:
    using SnapshotWriter = std::function<bool(const std::string& pngPath)>;

    // Registers an opened window under a new identifier.
    ApplicationWindowIdentifier windowDidOpen(std::string title, ApplicationWindowStyle style,
                                              SnapshotWriter snapshotWriter = {});
    // The window now shows `title` (a window titled after its content); observers are not told.
    // Unknown identifiers are ignored.
    void windowTitleDidChange(ApplicationWindowIdentifier identifier, std::string title);
    // Tells the observers, then removes the window. Unknown identifiers are ignored.
    void windowWillClose(ApplicationWindowIdentifier identifier);

    // The open windows, in the order they opened.
    std::vector<ApplicationWindow> windows() const;
    std::optional<ApplicationWindow> window(ApplicationWindowIdentifier identifier) const;
    // True when a titled window other than `excluded` is open; panels do not count.
    bool hasOtherOpenTitledWindow(std::optional<ApplicationWindowIdentifier> excluded) const;
    // Draws the window into `pngPath`; false when it is not open or cannot draw itself.
    bool writeSnapshot(ApplicationWindowIdentifier identifier, const std::string& pngPath) const;

    [[nodiscard]] Subscription observe(std::function<void(const ApplicationWindowEvent&)> observer) {
        return observers_.add(std::move(observer));
    }

private:
    struct Entry {
        ApplicationWindow window;
        SnapshotWriter snapshotWriter;
    };
    const Entry* entry(ApplicationWindowIdentifier identifier) const;

    std::vector<Entry> entries_;
    ApplicationWindowIdentifier nextIdentifier_ = 1;
    ObserverList<const ApplicationWindowEvent&> observers_;
};

} // namespace wendlo

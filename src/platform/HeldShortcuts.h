#pragma once

#include "platform/Observable.h"

#include <functional>
#include <string>
#include <vector>

namespace wendlo {

// The program's shortcuts another client of the desktop keeps for itself (a window manager's own
// Alt+Tab), as of the last time the program tried to take them.
struct HeldShortcutsReport {
    std::vector<std::string> shortcuts; // "Alt+Tab", "Alt+Space", in the program's order
    std::string holder;                 // the window manager's name; empty when unknown
    // How to free them in that window manager, in its own terms: files, commands, settings.
    std::string recipe;
    bool empty() const { return shortcuts.empty(); }
    friend bool operator==(const HeldShortcutsReport&, const HeldShortcutsReport&) = default;
};

// Where the windows that tell a person about held shortcuts read them. A desktop where nothing can
// hold the program's shortcuts (the simulated Mac) has no such source. Main thread only.
class HeldShortcuts {
public:
    virtual ~HeldShortcuts() = default;
    virtual HeldShortcutsReport report() const = 0;
    // Tries every shortcut again (after the person freed them); observers hear the new report.
    virtual void recheck() = 0;
    // Called with each report that differs from the one before.
    [[nodiscard]] virtual Subscription observe(std::function<void(const HeldShortcutsReport&)> observer) = 0;
};

} // namespace wendlo

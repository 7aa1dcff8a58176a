#pragma once

#include "platform/Geometry.h"

#include <optional>
#include <vector>

namespace wendlo {

// One display as the window server describes it, in global points with the origin at the top-left
// corner of the primary display.
struct ScreenDescription {
    Rect frame;
    Rect visibleFrame; // without the menu bar and the Dock (or the panels of the desktop)
    double backingScaleFactor = 1.0;
    friend bool operator==(const ScreenDescription&, const ScreenDescription&) = default;
};

// The displays, asked afresh at every call: screens come and go while the program runs.
class Screens {
public:
    virtual ~Screens() = default;
    // In the order the system lists them; the first is the primary display.
    virtual std::vector<ScreenDescription> screens() const = 0;
    // The screen the system treats as current; nothing when there is no screen at all.
    virtual std::optional<ScreenDescription> mainScreen() const = 0;
};

// Where the mouse pointer is now, in global points.
class PointerLocation {
public:
    virtual ~PointerLocation() = default;
    virtual Point mouseLocation() const = 0;
};

} // namespace wendlo

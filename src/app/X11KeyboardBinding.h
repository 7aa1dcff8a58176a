#pragma once

#include "app/WendloApplicationDelegate.h"
#include "platform/Observable.h"
#include "platform/x11/X11EventTapSystem.h"

#include <memory>

namespace wendlo {

// Keeps the X11 taps told what the engine intercepts: the shortcuts of the current preferences (again
// at every change, so a new hold modifier is grabbed at once) and whether a switcher session or the
// launcher is open (the keyboard is held exactly then). Ends with the subscription; the taps and the
// engine's objects are held weakly.
[[nodiscard]] Subscription bindKeyboardToEngine(const std::shared_ptr<X11EventTapSystem>& taps,
                                                const WendloApplicationDelegate& delegate);

} // namespace wendlo

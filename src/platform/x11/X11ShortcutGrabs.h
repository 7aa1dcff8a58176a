#pragma once

#include "platform/EventTap.h"
#include "platform/Logging.h"
#include "platform/x11/X11KeyboardMap.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace wendlo {

// One passive grab of a key on the root window: a key code with an exact core modifier state.
struct X11KeyGrab {
    xcb_keycode_t keyCode = 0;
    std::uint16_t modifiers = 0;
    friend bool operator==(const X11KeyGrab&, const X11KeyGrab&) = default;
};

// The grabs that take the shortcuts on this keyboard: each shortcut once per lock state
// (`lockVariants`), so that it works whatever lock is on.
struct X11GrabPlan {
    struct Grab {
        std::size_t shortcut = 0; // index into the planned shortcuts
        X11KeyGrab key;
        friend bool operator==(const Grab&, const Grab&) = default;
    };
    std::vector<Grab> grabs;
    // The shortcuts this keyboard has no key or no modifier for (a keyboard without a Super key
    // cannot grab Command shortcuts), by index.
    std::vector<std::size_t> ungrabbable;
};

// The X key code at an engine key position, nothing where the keyboard has none (X11Keymap::keyCodeFor).
using X11KeyCodeLookup = std::function<std::optional<xcb_keycode_t>(std::int64_t virtualKeyCode)>;
X11GrabPlan planShortcutGrabs(const std::vector<KeyboardShortcut>& shortcuts, const X11ModifierMasks& masks,
                              const X11KeyCodeLookup& keyCodeFor);

// The server's side of the grabs. `grab` asks for each key and answers, for each in turn, the X
// error code the server gave (0 when granted), once every request is on its way to the server.
class X11KeyGrabRequests {
public:
    virtual ~X11KeyGrabRequests() = default;
    virtual std::vector<std::uint8_t> grab(const std::vector<X11KeyGrab>& keys) = 0;
    virtual void ungrab(const X11KeyGrab& key) = 0;
};

// The passive grabs of the shortcuts the program intercepts, and the shortcuts another client holds.
//
// `renew` grabs a plan's keys in place of those held before, unless it is the plan already held (a
// keyboard switch that moved nothing). A shortcut is denied when the server refuses any of its grabs
// with BadAccess, which means another client holds it (a window manager's own Alt+Tab): each denied
// shortcut is logged with the window manager's name and the way to free it, and `deniedShortcuts`
// lists them, in the shortcuts' order, until the next renewal or `forgetDenials`. Any other error
// is logged with its code and denies nothing. The change notice follows every renewal.
class X11ShortcutGrabs {
public:
    X11ShortcutGrabs(std::unique_ptr<X11KeyGrabRequests> requests,
                     std::function<std::string()> windowManagerName);
    X11ShortcutGrabs(const X11ShortcutGrabs&) = delete;
    X11ShortcutGrabs& operator=(const X11ShortcutGrabs&) = delete;

    // Answers whether the list changed.
    bool setShortcuts(std::vector<KeyboardShortcut> shortcuts);
    const std::vector<KeyboardShortcut>& shortcuts() const { return shortcuts_; }

    // `plan` is made for `shortcuts()`.
    void renew(X11GrabPlan plan);
    // Gives every grab up: the next renewal grabs again whatever its plan.
    void release();
    // The denials were about shortcuts no longer grabbed: clears them, with the change notice.
    void forgetDenials();

    const std::vector<KeyboardShortcut>& deniedShortcuts() const { return deniedShortcuts_; }
    void setDeniedShortcutsChanged(std::function<void()> changed) {
        deniedShortcutsChanged_ = std::move(changed);
    }
    bool hasGrabs() const { return !grabbedKeys_.empty(); }
    // Whether another client held every shortcut at the last renewal.
    bool deniesEveryShortcut() const {
        return !shortcuts_.empty() && deniedShortcuts_.size() == shortcuts_.size();
    }

private:
    void reportDenials();
    void notifyDenialsChanged();

    std::unique_ptr<X11KeyGrabRequests> requests_;
    std::function<std::string()> windowManagerName_;
    std::function<void()> deniedShortcutsChanged_;
    Logger log_{LogCategory::shortcutInterception};
    std::vector<KeyboardShortcut> shortcuts_;
    std::vector<X11KeyGrab> grabbedKeys_;
    std::vector<X11GrabPlan::Grab> heldPlan_;
    std::vector<KeyboardShortcut> deniedShortcuts_;
};

} // namespace wendlo

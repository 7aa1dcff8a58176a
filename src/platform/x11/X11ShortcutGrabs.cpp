/*
 * Turns keyboard shortcuts into X key grabs, and keeps track of which are held and which another
 * client refused. The caller stores the shortcuts with setShortcuts, has a plan made from that
 * same list, and passes it to renew, because the plan names shortcuts by their index. Renewing
 * swaps the old grabs for the new ones, logs the refusals and then notifies the listener.
 */
#include "platform/x11/X11ShortcutGrabs.h"

#include <utility>

namespace wendlo {

namespace {

constexpr std::uint8_t accessError = 10; // BadAccess: another client holds the grab

} // namespace

X11GrabPlan planShortcutGrabs(const std::vector<KeyboardShortcut>& shortcuts, const X11ModifierMasks& masks,
                              const X11KeyCodeLookup& keyCodeFor) {
    X11GrabPlan plan;
    // A grab matches the modifier state exactly, so a shortcut needs one grab for each lock state.
    // With Alt as 0x08 and variants 0 and 0x02 (Caps Lock), one key is grabbed with 0x08 and with
    // 0x0a.
    const std::vector<std::uint16_t> variants = lockVariants(masks);
    for (std::size_t index = 0; index < shortcuts.size(); ++index) {
        const std::optional<std::uint16_t> modifiers = modifierStateFor(shortcuts[index].modifiers, masks);
        const std::optional<xcb_keycode_t> keyCode = keyCodeFor(shortcuts[index].keyCode);
        if (!modifiers || !keyCode) {
            // The index is kept so that renew can name the shortcut in the log; the remaining
            // shortcuts are still planned.
            plan.ungrabbable.push_back(index);
            continue;
        }
        for (const std::uint16_t variant : variants) {
            plan.grabs.push_back(
                {index, X11KeyGrab{*keyCode, static_cast<std::uint16_t>(*modifiers | variant)}});
        }
    }
    return plan;
}

X11ShortcutGrabs::X11ShortcutGrabs(std::unique_ptr<X11KeyGrabRequests> requests,
                                   std::function<std::string()> windowManagerName)
    : requests_(std::move(requests)), windowManagerName_(std::move(windowManagerName)) {}

// Grabs nothing itself: true tells the caller that the list changed, false that it is the same as
// before.
bool X11ShortcutGrabs::setShortcuts(std::vector<KeyboardShortcut> shortcuts) {
    if (shortcuts == shortcuts_) {
        return false;
    }
    shortcuts_ = std::move(shortcuts);
    return true;
}

void X11ShortcutGrabs::renew(X11GrabPlan plan) {
    for (const std::size_t index : plan.ungrabbable) {
        log_.error("shortcut %{public}s cannot be grabbed: this keyboard has no such key or modifier",
                   shortcutDisplayName(shortcuts_[index]));
    }
    // When no key is held, the same plan is tried again, so a shortcut refused earlier can still
    // be won. When at least one is held, an equal plan leaves the refused ones as they are.
    if (!grabbedKeys_.empty() && plan.grabs == heldPlan_) {
        return; // the same keys as before: a keyboard switch, not a change of the map
    }
    // Old grabs go before new ones are requested, so a key in both plans is not ungrabbed after it
    // was granted again.
    release();
    deniedShortcuts_.clear();
    std::vector<X11KeyGrab> keys;
    keys.reserve(plan.grabs.size());
    for (const X11GrabPlan::Grab& planned : plan.grabs) {
        keys.push_back(planned.key);
    }
    const std::vector<std::uint8_t> errors = requests_->grab(keys);
    // One flag per shortcut, not per grab: a shortcut refused in four lock variants is listed and
    // reported once. Variants that were granted stay held even so.
    std::vector<bool> denied(shortcuts_.size(), false);
    for (std::size_t index = 0; index < plan.grabs.size(); ++index) {
        const X11GrabPlan::Grab& planned = plan.grabs[index];
        const std::uint8_t error = index < errors.size() ? errors[index] : 0;
        if (error == 0) {
            grabbedKeys_.push_back(planned.key);
        } else if (error == accessError) {
            denied[planned.shortcut] = true;
        } else {
            log_.error("grabbing shortcut %{public}s failed (X error %d)",
                       shortcutDisplayName(shortcuts_[planned.shortcut]), static_cast<int>(error));
        }
    }
    // Moved only here, after the last use of the planned grabs.
    heldPlan_ = std::move(plan.grabs);
    for (std::size_t index = 0; index < shortcuts_.size(); ++index) {
        if (denied[index]) {
            deniedShortcuts_.push_back(shortcuts_[index]);
        }
    }
    reportDenials();
    notifyDenialsChanged();
}

void X11ShortcutGrabs::reportDenials() {
    if (deniedShortcuts_.empty()) {
        return;
    }
    std::string manager = windowManagerName_ ? windowManagerName_() : std::string();
    if (manager.empty()) {
        manager = "unknown";
    }
    for (const KeyboardShortcut& shortcut : deniedShortcuts_) {
        // Control frees only what Alt holds down through a gesture; once chosen, it is no way out.
        const bool controlWouldFreeIt = (shortcut.modifiers & EventFlag::alternate) &&
                                        !(shortcut.modifiers & EventFlag::control) &&
                                        shortcut.keyCode != VirtualKeyCode::space;
        // Alt+Tab gets the hint about Control; Alt+Control+Tab and Alt+Space get the plain
        // message.
        if (controlWouldFreeIt) {
            log_.error(
                "shortcut %{public}s is held by another client, likely the window manager (%{public}s); "
                "free it there or choose Control as the hold modifier (which takes Control+Tab from "
                "browsers and terminals)",
                shortcutDisplayName(shortcut), manager);
        } else {
            log_.error("shortcut %{public}s is held by another client, likely the window manager "
                       "(%{public}s); free it there",
                       shortcutDisplayName(shortcut), manager);
        }
    }
}

// Ungrabs only the keys that were granted. The list of denied shortcuts stays, and the listener is
// not called.
void X11ShortcutGrabs::release() {
    for (const X11KeyGrab& key : grabbedKeys_) {
        requests_->ungrab(key);
    }
    grabbedKeys_.clear();
    heldPlan_.clear();
}

void X11ShortcutGrabs::forgetDenials() {
    deniedShortcuts_.clear();
    notifyDenialsChanged();
}

void X11ShortcutGrabs::notifyDenialsChanged() {
    if (deniedShortcutsChanged_) {
        deniedShortcutsChanged_();
    }
}

} // namespace wendlo

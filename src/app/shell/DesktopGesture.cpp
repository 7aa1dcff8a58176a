/*
 * Ties each gesture to its name and its key press, and writes the sway lines that join the two.
 * The lookups in both directions and the list of gestures read one table, so the name written into
 * a sway binding is one the command line accepts. For a binding, the shortcut is worked out from
 * the preferences, its modifiers and key are translated into sway's spelling, and the program's
 * path is quoted for the shell.
 */
#include "app/shell/DesktopGesture.h"

#include <array>
#include <utility>

namespace wendlo {

namespace {

// A new gesture needs a row here, a larger array size and a case in desktopGestureShortcut.
// Without a row it has an empty name, cannot be parsed and is left out of the list, the help and
// the bindings.
constexpr std::array<std::pair<DesktopGesture, std::string_view>, 5> gestureNames{{
    {DesktopGesture::switchWindows, "switch-windows"},
    {DesktopGesture::switchWindowsBackwards, "switch-windows-backwards"},
    {DesktopGesture::applicationWindows, "application-windows"},
    {DesktopGesture::applicationWindowsBackwards, "application-windows-backwards"},
    {DesktopGesture::launcher, "launcher"},
}};

// sway's (xkbcommon's) names of the keys a trigger can be; nothing for another key.
std::optional<std::string_view> swayKeyName(std::int64_t keyCode) {
    switch (keyCode) {
    case VirtualKeyCode::tab:
        return "Tab";
    case VirtualKeyCode::grave:
        return "grave";
    case VirtualKeyCode::space:
        return "space";
    case VirtualKeyCode::escape:
        return "Escape";
    case VirtualKeyCode::returnKey:
        return "Return";
    default:
        return std::nullopt;
    }
}

// Each name brings its own "+", so the key's name can follow directly. The order is that of the
// list, not of the flags: shift with alternate gives "Mod1+Shift+", and no flags give an empty
// string.
std::string swayModifiers(EventFlags flags) {
    std::string names;
    for (const auto& [flag, name] :
         {std::pair{EventFlag::command, "Mod4+"}, std::pair{EventFlag::control, "Ctrl+"},
          std::pair{EventFlag::alternate, "Mod1+"}, std::pair{EventFlag::shift, "Shift+"}}) {
        if (flags & flag) {
            names += name;
        }
    }
    return names;
}

// sway runs `exec` through the shell.
std::string shellQuoted(const std::string& word) {
    // An empty word has to be quoted too, or it would vanish from the command.
    if (!word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                "0123456789/._-+") == std::string::npos) {
        return word;
    }
    std::string quoted = "'";
    for (const char character : word) {
        // Nothing can be escaped inside single quotes, so a quote closes the string, adds an
        // escaped quote and opens it again: it's becomes 'it'\''s'.
        quoted += character == '\'' ? std::string("'\\''") : std::string(1, character);
    }
    return quoted + "'";
}

} // namespace

std::string_view desktopGestureName(DesktopGesture gesture) {
    for (const auto& [candidate, name] : gestureNames) {
        if (candidate == gesture) {
            return name;
        }
    }
    return {};
}

std::optional<DesktopGesture> desktopGestureNamed(std::string_view name) {
    for (const auto& [gesture, candidate] : gestureNames) {
        if (candidate == name) {
            return gesture;
        }
    }
    return std::nullopt;
}

const std::vector<DesktopGesture>& allDesktopGestures() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<DesktopGesture> gestures = [] {
        std::vector<DesktopGesture> all;
        for (const auto& [gesture, name] : gestureNames) {
            all.push_back(gesture);
        }
        return all;
    }();
    return gestures;
}

KeyboardShortcut desktopGestureShortcut(DesktopGesture gesture, const SwitcherPreferences& preferences) {
    const EventFlags hold = eventFlagMask(preferences.shortcutConfiguration.holdModifier);
    const std::int64_t trigger = preferences.shortcutConfiguration.triggerKeyCode;
    // The switch-windows pair follows both preferences, the application pair follows only the hold
    // modifier, and the launcher follows neither. With control held and tab as trigger,
    // switchWindowsBackwards is control, shift and tab, while the launcher is still alternate and
    // space.
    switch (gesture) {
    case DesktopGesture::switchWindows:
        return {hold, trigger};
    case DesktopGesture::switchWindowsBackwards:
        return {hold | EventFlag::shift, trigger};
    case DesktopGesture::applicationWindows:
        return {hold, VirtualKeyCode::grave};
    case DesktopGesture::applicationWindowsBackwards:
        return {hold | EventFlag::shift, VirtualKeyCode::grave};
    case DesktopGesture::launcher:
        return {EventFlag::alternate, VirtualKeyCode::space};
    }
    // The switch has no default, so a value outside the enumeration ends here and is treated as
    // switchWindows.
    return {hold, trigger};
}

std::string swayGestureBindings(const std::string& program, const SwitcherPreferences& preferences) {
    std::string lines = "# Wendlo: the compositor keeps these keys; it hands each gesture to the running "
                        "program.\n";
    for (const DesktopGesture gesture : allDesktopGestures()) {
        const bool ofTheApplication = gesture == DesktopGesture::applicationWindows ||
                                      gesture == DesktopGesture::applicationWindowsBackwards;
        if (ofTheApplication && !preferences.sameApplicationCyclingEnabled) {
            continue; // Alt+` stays the focused window's
        }
        const KeyboardShortcut shortcut = desktopGestureShortcut(gesture, preferences);
        const std::optional<std::string_view> key = swayKeyName(shortcut.keyCode);
        // A trigger key without a sway name yields a comment line in place of a binding, so the
        // output remains a valid configuration.
        if (!key) {
            lines += "# " + std::string(desktopGestureName(gesture)) + ": the key with the code " +
                     std::to_string(shortcut.keyCode) + " has no name here; bind it by hand\n";
            continue;
        }
        // With alternate held, tab as trigger and /usr/bin/wendlo as program, the second gesture
        // gives "bindsym Mod1+Shift+Tab exec /usr/bin/wendlo --gesture switch-windows-backwards".
        // The gesture names hold only letters and hyphens and need no quoting.
        lines += "bindsym " + swayModifiers(shortcut.modifiers) + std::string(*key) + " exec " +
                 shellQuoted(program) + " --gesture " + std::string(desktopGestureName(gesture)) + "\n";
    }
    return lines;
}

} // namespace wendlo

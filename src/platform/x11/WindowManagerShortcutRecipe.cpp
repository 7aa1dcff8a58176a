/*
 * Turns a window manager's name and the shortcuts it holds into instructions for freeing them. The
 * name is first sorted into a known manager, which selects the body of the text; most bodies list
 * the held chords, spelled as that manager's configuration or its settings window shows them. A
 * hint about the Ctrl modifier may follow, and a closing line ends the text. Nothing is run or
 * read here: the commands and paths are only words for the user.
 */
#include "platform/x11/WindowManagerShortcutRecipe.h"

#include "platform/x11/X11KeyboardMap.h"

#include <algorithm>
#include <cctype>

namespace wendlo {

namespace {

// A new value needs its wording in recipeBody and, if its configuration has its own notation, a
// case in bindingName. Passing other to joined is also the way to ask for plain display names.
enum class Manager { openbox, icewm, xfwm4, fluxbox, i3, gnome, cinnamon, kwin, other };

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// bytes beyond ASCII can have as plain char.
std::string lowered(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char character) { return static_cast<char>(std::tolower(character)); });
    return result;
}

// Sorts by parts of the lowered name, so the parts searched for must be lower case; the first
// match wins, and an empty or unknown name gives other.
Manager managerNamed(std::string_view name) {
    const std::string lower = lowered(name);
    const auto has = [&lower](std::string_view part) { return lower.find(part) != std::string::npos; };
    if (has("openbox")) {
        return Manager::openbox;
    }
    if (has("icewm")) {
        return Manager::icewm;
    }
    if (has("xfwm")) {
        return Manager::xfwm4;
    }
    if (has("fluxbox")) {
        return Manager::fluxbox;
    }
    // Two characters could turn up inside an unrelated name, so this one must be the whole name or
    // its first word.
    if (lower == "i3" || lower.rfind("i3 ", 0) == 0) {
        return Manager::i3;
    }
    // Tested before GNOME, so that a name with both parts, such as "Mutter (Muffin)", counts as
    // Cinnamon's.
    if (has("cinnamon") || has("muffin")) {
        return Manager::cinnamon;
    }
    if (has("gnome") || has("mutter")) {
        return Manager::gnome;
    }
    if (has("kwin")) {
        return Manager::kwin;
    }
    return Manager::other;
}

struct Modifiers {
    bool control, alt, shift;
};

Modifiers modifiersOf(const KeyboardShortcut& shortcut) {
    return {(shortcut.modifiers & EventFlag::control) != 0, (shortcut.modifiers & EventFlag::alternate) != 0,
            (shortcut.modifiers & EventFlag::shift) != 0};
}

// How a configuration file writes a chord: its modifier prefixes, then the key's name.
struct ChordNotation {
    std::string_view control, alt, shift;
};

// Puts the prefixes in the fixed order control, alt, shift: Alt+Shift+Tab becomes "A-S-Tab" for
// Openbox and "<Alt><Shift>Tab" for Xfwm. A key without a case below is written as "?".
std::string written(const KeyboardShortcut& shortcut, const ChordNotation& notation) {
    const Modifiers modifiers = modifiersOf(shortcut);
    std::string name;
    name += modifiers.control ? notation.control : "";
    name += modifiers.alt ? notation.alt : "";
    name += modifiers.shift ? notation.shift : "";
    switch (shortcut.keyCode) {
    case VirtualKeyCode::tab:
        return name + "Tab";
    case VirtualKeyCode::space:
        return name + "space";
    case VirtualKeyCode::grave:
        return name + "grave";
    default:
        return name + "?";
    }
}

// Each manager's name for one shortcut, as its configuration writes it.
std::string bindingName(Manager manager, const KeyboardShortcut& shortcut) {
    const Modifiers modifiers = modifiersOf(shortcut);
    switch (manager) {
    case Manager::openbox:
        return written(shortcut, {"C-", "A-", "S-"});
    case Manager::fluxbox:
        return written(shortcut, {"Control ", "Mod1 ", "Shift "});
    case Manager::i3:
        return written(shortcut, {"Control+", "Mod1+", "Shift+"});
    case Manager::xfwm4:
        return written(shortcut, {"<Primary>", "<Alt>", "<Shift>"});
    case Manager::icewm:
        // IceWM's preferences are named after the action, not the chord, so these Alt chords map
        // to setting names: Alt+Shift+Tab gives KeySysSwitchLast. Other chords fall through to the
        // description after the block.
        if (modifiers.alt && !modifiers.control) {
            switch (shortcut.keyCode) {
            case VirtualKeyCode::tab:
                return modifiers.shift ? "KeySysSwitchLast" : "KeySysSwitchNext";
            case VirtualKeyCode::grave:
                return modifiers.shift ? "KeySysSwitchClassLast" : "KeySysSwitchClass";
            case VirtualKeyCode::space:
                return "KeyWinMenu";
            default:
                break;
            }
        }
        return "the key bound to " + heldShortcutName(shortcut);
    default:
        return heldShortcutName(shortcut);
    }
}

// Wraps each name in before and after, with the separator only between entries. For Openbox,
// Alt+Tab and Alt+Shift+Tab give <keybind key="A-Tab">, <keybind key="A-S-Tab">.
std::string joined(Manager manager, const std::vector<KeyboardShortcut>& held, std::string_view before,
                   std::string_view after, std::string_view separator) {
    std::string result;
    for (const KeyboardShortcut& shortcut : held) {
        if (!result.empty()) {
            result += separator;
        }
        result.append(before).append(bindingName(manager, shortcut)).append(after);
    }
    return result;
}

// One held Alt chord without Control is enough, unless its key is space: Alt+Tab gives true, while
// Alt+Space or Ctrl+Alt+Tab alone gives false.
bool controlWouldFree(const std::vector<KeyboardShortcut>& held) {
    return std::any_of(held.begin(), held.end(), [](const KeyboardShortcut& shortcut) {
        const Modifiers modifiers = modifiersOf(shortcut);
        return modifiers.alt && !modifiers.control && shortcut.keyCode != VirtualKeyCode::space;
    });
}

std::string recipeBody(Manager manager, const std::vector<KeyboardShortcut>& held) {
    switch (manager) {
    case Manager::openbox:
        return "In ~/.config/openbox/rc.xml (LXDE: lxde-rc.xml; copy /etc/xdg/openbox/rc.xml there if it is "
               "missing), remove the keybinds " +
               joined(manager, held, "<keybind key=\"", "\">", ", ") +
               ", then run:\n    openbox --reconfigure";
    case Manager::icewm:
        return "In ~/.icewm/preferences set " + joined(manager, held, "", "=\"\"", ", ") +
               " (copy /usr/share/icewm/preferences there if it is missing), then run:\n    icewm --restart";
    // Needs both spellings: display names for the settings window, Xfwm's own for the commands.
    // Each command starts with its own line break, hence the empty separator, and the single
    // quotes keep the shell from reading "<Alt>" as redirections.
    case Manager::xfwm4:
        return "Settings → Window Manager → Keyboard: clear the actions of " +
               joined(Manager::other, held, "", "", ", ") + "; or run:" +
               joined(manager, held, "\n    xfconf-query -c xfce4-keyboard-shortcuts -p '/xfwm4/custom/",
                      "' -r", "");
    case Manager::fluxbox:
        return "In ~/.fluxbox/keys remove the lines that start with " +
               joined(manager, held, "\"", "\"", ", ") + ", then choose Reconfigure in Fluxbox's root menu";
    case Manager::i3:
        return "In ~/.config/i3/config remove or change the bindsym lines of " +
               joined(manager, held, "", "", ", ") +
               " ($mod+… when $mod is Mod1), then run:\n    i3-msg reload";
    // The settings are keyed by action, so the text is fixed and does not depend on which chords
    // are held.
    case Manager::gnome:
        return "Run:\n    gsettings set org.gnome.desktop.wm.keybindings switch-applications \"[]\"\nand the "
               "same for switch-applications-backward, switch-windows, switch-windows-backward and "
               "activate-window-menu";
    case Manager::cinnamon:
        return "Run:\n    gsettings set org.cinnamon.desktop.keybindings.wm switch-windows \"[]\"\nand the "
               "same "
               "for switch-windows-backward, switch-applications, switch-applications-backward and "
               "activate-window-menu";
    case Manager::kwin:
        return "System Settings → Shortcuts → KWin: clear \"Walk Through Windows\", \"Walk Through Windows "
               "(Reverse)\" and the other bindings of " +
               joined(Manager::other, held, "", "", ", ");
    // Leaves the switch for the general sentence below. Without a default label, compilers can
    // warn when a new Manager value has no case.
    case Manager::other:
        break;
    }
    return "Free " + joined(Manager::other, held, "", "", ", ") +
           " in the window manager's keyboard settings";
}

} // namespace

// Shortens the display name for the reader: "Control" becomes "Ctrl" and "grave" becomes "`". Only
// the first occurrence is replaced, and a name without either part stays as it is.
std::string heldShortcutName(const KeyboardShortcut& shortcut) {
    std::string name = shortcutDisplayName(shortcut);
    const auto replace = [&name](std::string_view from, std::string_view to) {
        const auto at = name.find(from);
        if (at != std::string::npos) {
            name.replace(at, from.size(), to);
        }
    };
    replace("Control", "Ctrl");
    replace("grave", "`");
    return name;
}

std::string windowManagerShortcutRecipe(std::string_view windowManagerName,
                                        const std::vector<KeyboardShortcut>& held) {
    // With nothing held the result is empty, without even the closing line, so callers can tell
    // that there is nothing to free.
    if (held.empty()) {
        return {};
    }
    std::string recipe = recipeBody(managerNamed(windowManagerName), held);
    // The hint follows the body as an alternative to it; each added piece brings its own leading
    // line break, since the bodies end without one.
    if (controlWouldFree(held)) {
        recipe +=
            "\nOr choose Ctrl as the hold modifier (Settings → Shortcuts), which takes Ctrl+Tab away from "
            "every browser and terminal.";
    }
    recipe += "\nThen press Check Again.";
    return recipe;
}

} // namespace wendlo

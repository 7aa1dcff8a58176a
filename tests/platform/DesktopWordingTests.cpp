/*
 * Checks the texts shown on macOS, X11 and Wayland, and the advice given when a window manager
 * holds a shortcut. The wording tables are walked entry by entry, once for completeness and once
 * for words that belong to another desktop. The recipe tests pass a manager's name and the held
 * shortcuts to one function and look for fragments of the answer, so the rest of its wording can
 * change freely. Shortcut names and the X server's version number are checked as exact strings.
 */
#include "platform/DesktopWording.h"
#include "platform/wayland/WaylandDesktopWording.h"
#include "platform/x11/WindowManagerShortcutRecipe.h"
#include "platform/x11/X11DesktopWording.h"
#include "platform/x11/X11SystemInformation.h"

#include <gtest/gtest.h>
#include <map>

namespace wendlo::testing {
namespace {

// Every place has its text on every desktop, exactly once: a view never meets a missing one.
TEST(DesktopWording, EveryKeyOfOneTableIsInTheOtherExactlyOnce) {
    for (const DesktopWording* wording :
         {&macDesktopWording(), &x11DesktopWording(), &waylandDesktopWording()}) {
        SCOPED_TRACE(std::string(wording->platformName()));
        // Counts how often each key occurs. Reading an absent key through [] yields 0, so a
        // forgotten text fails as 0 and a repeated one as 2.
        std::map<DesktopText, int> seen;
        for (const DesktopWording::Entry& entry : wording->entries()) {
            ++seen[entry.first];
        }
        for (std::size_t key = 0; key < static_cast<std::size_t>(DesktopText::count); ++key) {
            EXPECT_EQ(seen[static_cast<DesktopText>(key)], 1) << "key " << key;
        }
        // Catches what the loop over the valid keys cannot see, namely an entry whose key lies
        // outside the range below count.
        EXPECT_EQ(wording->entries().size(), static_cast<std::size_t>(DesktopText::count));
    }
}

// A Linux desktop hears nothing of the Mac: no Option, no ⌥, no System Settings, no menu bar; and a
// Wayland desktop nothing of X11.
TEST(DesktopWording, TheLinuxWordsNameNothingOfTheMac) {
    for (const DesktopWording::Entry& entry : waylandDesktopWording().entries()) {
        for (const char* x11Word : {"X11", "X server", "Composite", "EWMH", "window manager"}) {
            // The search matches case-sensitive substrings, so a longer word that contains a
            // listed one fails too: "Options" is caught through "Option", and "Machine" through
            // "Mac".
            EXPECT_EQ(entry.second.find(x11Word), std::string_view::npos)
                << x11Word << " in: " << entry.second;
        }
    }
    for (const DesktopWording* wording : {&x11DesktopWording(), &waylandDesktopWording()}) {
        for (const DesktopWording::Entry& entry : wording->entries()) {
            for (const char* macWord :
                 {"Mac", "Option", "⌥", "⌃", "⇥", "⎋", "↩", "System Settings", "Menu Bar", "menu bar",
                  "Screen Recording", "Accessibility", "Bundle", "Command"}) {
                EXPECT_EQ(entry.second.find(macWord), std::string_view::npos)
                    << macWord << " in: " << entry.second;
            }
        }
    }
}

TEST(DesktopWording, FormatFillsBothPlaceholders) {
    // The shortcut is passed first and the manager second, although the sentence names the manager
    // first. Swapping the arguments would give a readable but wrong sentence.
    EXPECT_EQ(x11DesktopWording().format(DesktopText::heldShortcutsSummary, "Alt+Tab", "Openbox"),
              "Openbox keeps Alt+Tab for itself, so Wendlo never sees them.");
    EXPECT_EQ(macDesktopWording().text(DesktopText::welcomeSubtitle),
              "A keyboard-driven window switcher for macOS.");
}

const KeyboardShortcut altTab{EventFlag::alternate, VirtualKeyCode::tab};
const KeyboardShortcut altSpace{EventFlag::alternate, VirtualKeyCode::space};
const KeyboardShortcut controlTab{EventFlag::control, VirtualKeyCode::tab};

// One manager and the shortcuts it holds. Every string in names must occur somewhere in the
// recipe, and suggestsControl says whether the recipe must contain "choose Ctrl".
struct RecipeCase {
    const char* manager;
    std::vector<KeyboardShortcut> held;
    std::vector<const char*> names;
    bool suggestsControl;
};

// Each manager's recipe in its own terms; Ctrl is offered only where it frees something.
TEST(WindowManagerShortcutRecipe, NamesEachManagersOwnBindingsAndOffersCtrlOnlyWhereItHelps) {
    // Ctrl is expected in the rows where Alt+Tab is held. It is not expected where only Alt+Space
    // is held, nor where Ctrl+Tab itself is taken, as in the Openbox row. Names come as managers
    // report them: "Mutter (Muffin)" must lead to the Cinnamon settings, and IceWM must be
    // recognized with its version and system attached.
    const RecipeCase cases[] = {
        {"i3", {altSpace}, {"~/.config/i3/config", "Mod1+space", "i3-msg reload"}, false},
        {"GNOME Shell",
         {altTab},
         {"gsettings set org.gnome.desktop.wm.keybindings switch-applications"},
         true},
        {"Mutter (Muffin)", {altTab}, {"org.cinnamon.desktop.keybindings.wm"}, true},
        {"KWin", {altTab}, {"KWin", "Walk Through Windows"}, true},
        {"Openbox", {controlTab}, {"<keybind key=\"C-Tab\">"}, false},
        {"IceWM 3.3.1 (Linux 6.1.0/x86_64)", {altSpace}, {"KeyWinMenu=\"\""}, false},
        {"Some Manager",
         {altTab, altSpace},
         {"Free Alt+Tab, Alt+Space in the window manager's keyboard settings"},
         true},
    };
    for (const RecipeCase& recipeCase : cases) {
        SCOPED_TRACE(recipeCase.manager);
        const std::string recipe = windowManagerShortcutRecipe(recipeCase.manager, recipeCase.held);
        for (const char* name : recipeCase.names) {
            EXPECT_NE(recipe.find(name), std::string::npos) << name << " in: " << recipe;
        }
        // Compares presence with expectation, so an unwanted offer of Ctrl fails just as a missing
        // one does.
        EXPECT_EQ(recipe.find("choose Ctrl") != std::string::npos, recipeCase.suggestsControl) << recipe;
        EXPECT_TRUE(recipe.ends_with("\nThen press Check Again.")) << recipe;
    }
    // With nothing held there is nothing to advise: the result is wholly empty, without even the
    // closing line about Check Again.
    EXPECT_EQ(windowManagerShortcutRecipe("Openbox", {}), "");
}

TEST(WindowManagerShortcutRecipe, ShortcutsReadAsAPersonWritesThem) {
    EXPECT_EQ(heldShortcutName(altTab), "Alt+Tab");
    // Shift comes after Alt or Ctrl and the key comes last, however the flags were combined. The
    // grave key is written as its character.
    EXPECT_EQ(heldShortcutName({EventFlag::alternate | EventFlag::shift, VirtualKeyCode::grave}),
              "Alt+Shift+`");
    EXPECT_EQ(heldShortcutName({EventFlag::control | EventFlag::shift, VirtualKeyCode::tab}),
              "Ctrl+Shift+Tab");
}

TEST(X11SystemInformation, TheXServerReadsAsItsVendorAndRelease) {
    // X.Org packs its release into one decimal number: 12101007 is 1 * 10000000 + 21 * 100000 + 1
    // * 1000 + 7, which reads as 1.21.1.7. The other vendor's 42 is shown as it came.
    EXPECT_EQ(xServerDescription("The X.Org Foundation", 12101007), "The X.Org Foundation 1.21.1.7");
    EXPECT_EQ(xServerDescription("Some Vendor", 42), "Some Vendor 42");
}

} // namespace
} // namespace wendlo::testing

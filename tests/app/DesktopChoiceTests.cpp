/*
 * Checks the choice between Wayland, X11 and a refusal, with one table row per kind of session.
 * Each row gives the session's variables and what the compositor lacks; chooseDesktop gets the
 * second through a callback, which lets the test see whether the compositor was asked at all. A
 * row without a desktop lists pieces of text that the refusal must contain.
 */
#include "app/shell/DesktopChoice.h"

#include <gtest/gtest.h>

namespace wendlo {
namespace {

using Protocols = std::optional<std::vector<std::string>>;

// Which desktop the program runs on, from the environment and what the compositor offers.
TEST(DesktopChoice, runsWhereTheSessionOffersWhatASwitcherNeedsAndSaysWhatIsMissingElsewhere) {
    // An empty list means that nothing is missing, while nullopt means that the compositor gave no
    // answer. Mixing up the two would turn an unreachable compositor into a usable one.
    const Protocols everything = std::vector<std::string>{};
    const Protocols gnome =
        std::vector<std::string>{"zwlr_foreign_toplevel_manager_v1", "zwlr_layer_shell_v1"};
    const Protocols unreachable = std::nullopt;
    struct Case {
        const char* name;
        SessionEnvironment environment;
        Protocols missing;
        std::optional<DesktopKind> desktop;
        std::vector<std::string> refusalSays;
    };
    const Case cases[] = {
        {"sway", {"wayland-1", "", "wayland"}, everything, DesktopKind::wayland, {}},
        {"sway with Xwayland", {"wayland-1", ":0", "wayland"}, everything, DesktopKind::wayland, {}},
        {"GNOME or KDE",
         {"wayland-0", ":0", "wayland"},
         gnome,
         std::nullopt,
         {"zwlr_foreign_toplevel_manager_v1 (the list of every program's windows) and zwlr_layer_shell_v1",
          "sway", "GNOME and KDE Plasma", "X11 session", "wendlo --playground"}},
        {"a compositor without a seat",
         {"wayland-1", "", ""},
         std::vector<std::string>{"wl_seat"},
         std::nullopt,
         {"does not offer wl_seat (a keyboard and the focus)."}},
        {"a compositor that cannot be reached",
         {"wayland-9", "", ""},
         unreachable,
         std::nullopt,
         {"cannot reach the Wayland compositor at WAYLAND_DISPLAY=wayland-9"}},
        {"a Wayland session without its display",
         {"", ":0", "wayland"},
         everything,
         std::nullopt,
         {"WAYLAND_DISPLAY"}},
        {"X11", {"", ":0", "x11"}, unreachable, DesktopKind::x11, {}},
        {"no display at all",
         {"", "", "tty"},
         unreachable,
         std::nullopt,
         {"neither WAYLAND_DISPLAY nor DISPLAY"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        bool asked = false;
        const DesktopChoice choice = chooseDesktop(row.environment, [&] {
            asked = true;
            return row.missing;
        });
        EXPECT_EQ(choice.desktop, row.desktop);
        // The compositor is asked exactly when a Wayland display is named. In the X11 row the
        // callback therefore never runs, and its nullopt does no harm.
        EXPECT_EQ(asked, !row.environment.waylandDisplay.empty());
        // A choice has either a desktop or a refusal, never both and never neither.
        EXPECT_EQ(choice.refusal.empty(), row.desktop.has_value()) << choice.refusal;
        for (const std::string& text : row.refusalSays) {
            EXPECT_NE(choice.refusal.find(text), std::string::npos) << text << " not in: " << choice.refusal;
        }
    }
}

} // namespace
} // namespace wendlo

/*
 * Feeds sets of X11 window properties to classifyX11Window and compares the whole result: layer,
 * subrole, visibility, minimising, desktop and input. The properties interact, so many rows differ
 * from a neighbour in a single one to show which takes precedence. A second test covers
 * managedStateFromProperty, which turns a raw WM_STATE number into the managed state that the
 * classification takes as one of its inputs.
 */
#include "platform/x11/X11WindowClassification.h"

#include <gtest/gtest.h>

namespace wendlo::testing {
namespace {

using State = X11WindowState;
using Type = X11WindowType;
constexpr X11ManagedState withdrawn = X11ManagedState::withdrawn;
constexpr X11ManagedState normal = X11ManagedState::normal;
// Iconic alone does not mean minimised: with desktop 2 and current desktop 0 the window is merely
// elsewhere, while on the current desktop or on all of them it is minimised.
constexpr X11ManagedState iconic = X11ManagedState::iconic;
// The rows depend on this being set, not on which window it is; the classification is handed the
// properties alone and no client to look the id up in.
constexpr std::uint32_t someWindow = 0x01200004;
constexpr std::string_view standard = "AXStandardWindow";
// Reached by the dialog type, by being transient for another window, or by the modal state.
// Transient-for outranks the utility type, and skipTaskbar does not change a dialog's subrole or
// layer.
constexpr std::string_view dialog = "AXDialog";
// Given to a utility window with or without skipTaskbar; that state only moves its layer from 0 to
// 3.
constexpr std::string_view floating = "AXFloatingWindow";
// What a normal window becomes with skipTaskbar. Unlike a utility window it stays at layer 0.
constexpr std::string_view systemFloating = "AXSystemFloatingWindow";
// Says nothing about visibility: docks, menus and splash screens have this subrole and are on
// screen, while an override-redirect window has it and is not.
constexpr std::string_view unknown = "AXUnknown";

struct Row {
    const char* fact;
    // Filled with designated initialisers, which C++ requires in declaration order, so reordering
    // the members of X11WindowProperties stops the rows from compiling.
    X11WindowProperties window;
    // A field left out is still checked, against its default. The withdrawn row names only a layer
    // and a subrole, and thereby also demands that the window be neither on screen nor minimised.
    X11WindowClassification expected;
};

// Each row is one fact about an X window as the window list and Accessibility present it; unnamed
// properties are those of a managed window on the current desktop 0 without hints.
const Row rows[] = {
    // Types
    {"a normal window is a standard window on screen at the normal layer",
     {.managedState = normal},
     {.layer = 0, .isOnScreen = true, .subrole = standard}},
    {"a dialog is a dialog at the normal layer",
     {.type = Type::dialog, .managedState = normal},
     {.layer = 0, .isOnScreen = true, .subrole = dialog}},
    {"a utility window in the taskbar floats at the normal layer",
     {.type = Type::utility, .managedState = normal},
     {.layer = 0, .isOnScreen = true, .subrole = floating}},
    {"a splash screen in the taskbar is at the normal layer as an unknown kind",
     {.type = Type::splash, .managedState = normal},
     {.layer = 0, .isOnScreen = true, .subrole = unknown}},
    {"a dock is at the dock layer",
     {.type = Type::dock, .managedState = normal},
     {.layer = 20, .isOnScreen = true, .subrole = unknown}},
    {"a notification is at the notification layer",
     {.type = Type::notification, .managedState = normal},
     {.layer = 23, .isOnScreen = true, .subrole = unknown}},
    {"a menu is at the pop-up menu layer",
     {.type = Type::menu, .managedState = normal},
     {.layer = 101, .isOnScreen = true, .subrole = unknown}},
    {"a tooltip is at the pop-up menu layer",
     {.type = Type::tooltip, .managedState = normal},
     {.layer = 101, .isOnScreen = true, .subrole = unknown}},
    {"a combo box list or a drag icon is at the pop-up menu layer",
     {.type = Type::other, .managedState = normal},
     {.layer = 101, .isOnScreen = true, .subrole = unknown}},
    {"a desktop window is a desktop element at the bottom layer",
     {.type = Type::desktop, .managedState = normal},
     {.layer = -2147483623, .isDesktopElement = true, .isOnScreen = true, .subrole = unknown}},
    // Transient-for
    {"a window transient for another is a dialog",
     {.transientFor = someWindow, .managedState = normal},
     {.layer = 0, .isOnScreen = true, .subrole = dialog}},
    {"a utility window transient for another is a dialog",
     {.type = Type::utility, .transientFor = someWindow, .managedState = normal},
     {.layer = 0, .isOnScreen = true, .subrole = dialog}},
    // Skip-taskbar
    {"a normal window kept out of the taskbar is a system floating window at the normal layer",
     {.managedState = normal, .states = {State::skipTaskbar}},
     {.layer = 0, .isOnScreen = true, .subrole = systemFloating}},
    {"a utility window kept out of the taskbar floats above the normal layer",
     {.type = Type::utility, .managedState = normal, .states = {State::skipTaskbar}},
     {.layer = 3, .isOnScreen = true, .subrole = floating}},
    {"a toolbar kept out of the taskbar floats above the normal layer",
     {.type = Type::toolbar, .managedState = normal, .states = {State::skipTaskbar}},
     {.layer = 3, .isOnScreen = true, .subrole = unknown}},
    {"a dialog kept out of the taskbar stays a dialog at the normal layer",
     {.type = Type::dialog, .managedState = normal, .states = {State::skipTaskbar}},
     {.layer = 0, .isOnScreen = true, .subrole = dialog}},
    // States
    {"a modal window is a dialog",
     {.managedState = normal, .states = {State::modal}},
     {.layer = 0, .isOnScreen = true, .subrole = dialog}},
    {"a hidden window is minimised and off screen though WM_STATE still says Normal",
     {.managedState = normal, .states = {State::hidden}},
     {.layer = 0, .isMinimized = true, .subrole = standard}},
    {"an iconified window is minimised and off screen",
     {.managedState = iconic},
     {.layer = 0, .isMinimized = true, .subrole = standard}},
    // Override-redirect
    {"an override-redirect window is a pop-up, never on screen as a window",
     {.managedState = normal, .overrideRedirect = true},
     {.layer = 101, .subrole = unknown}},
    {"an override-redirect window is never minimised",
     {.managedState = iconic, .states = {State::hidden}, .overrideRedirect = true},
     {.layer = 101, .subrole = unknown}},
    // Unmapped: by its program (Withdrawn, or no WM_STATE at all)
    {"a withdrawn window is neither on screen nor minimised",
     {.managedState = withdrawn},
     {.layer = 0, .subrole = standard}},
    {"a withdrawn hidden window is minimised",
     {.managedState = withdrawn, .states = {State::hidden}},
     {.layer = 0, .isMinimized = true, .subrole = standard}},
    // Desktops
    {"a window on another desktop is Iconic there without being minimised",
     {.managedState = iconic, .desktop = 2, .currentDesktop = 0},
     {.layer = 0, .isOnAnotherDesktop = true, .subrole = standard}},
    {"a hidden window on another desktop is minimised",
     {.managedState = iconic, .states = {State::hidden}, .desktop = 2, .currentDesktop = 0},
     {.layer = 0, .isOnAnotherDesktop = true, .isMinimized = true, .subrole = standard}},
    {"a window on another desktop is off screen even while WM_STATE still says Normal",
     {.managedState = normal, .desktop = 1, .currentDesktop = 0},
     {.layer = 0, .isOnAnotherDesktop = true, .subrole = standard}},
    {"a window on the current desktop other than the first is on screen",
     {.managedState = normal, .desktop = 3, .currentDesktop = 3},
     {.layer = 0, .isOnScreen = true, .subrole = standard}},
    {"a window on every desktop is on the current one",
     {.managedState = normal, .desktop = x11AllDesktops, .currentDesktop = 3},
     {.layer = 0, .isOnScreen = true, .subrole = standard}},
    {"an iconified window on every desktop is minimised",
     {.managedState = iconic, .desktop = x11AllDesktops, .currentDesktop = 3},
     {.layer = 0, .isMinimized = true, .subrole = standard}},
    // WM_HINTS input
    {"a window whose hints refuse input and that does not take the focus itself takes no input",
     {.managedState = normal, .inputHint = false},
     {.layer = 0, .isOnScreen = true, .subrole = standard, .takesNoInput = true}},
    {"a window whose hints refuse input but that takes the focus itself (WM_TAKE_FOCUS) takes input",
     {.managedState = normal, .inputHint = false, .takesFocusItself = true},
     {.layer = 0, .isOnScreen = true, .subrole = standard}},
    {"a window whose hints accept input takes input",
     {.managedState = normal, .inputHint = true},
     {.layer = 0, .isOnScreen = true, .subrole = standard}},
};

// These are expectations and not assertions, so a row that is wrong in several fields reports them
// all, each under the row's fact.
TEST(X11WindowClassification, EachRowIsOneFactOfTheWindowListAndAccessibility) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fact);
        const X11WindowClassification actual = classifyX11Window(row.window);
        // Type and state decide together: a utility window is at 0 in the taskbar and at 3 with
        // skipTaskbar, and override-redirect gives 101 even to a normal type. The desktop's
        // -2147483623 lies 25 above the lowest 32-bit integer, so the layer has to be signed.
        EXPECT_EQ(actual.layer, row.expected.layer);
        // Set for the desktop type alone, which still counts as on screen.
        EXPECT_EQ(actual.isDesktopElement, row.expected.isDesktopElement);
        // Comes from comparing the two desktop numbers, except for x11AllDesktops: 2 against 0 is
        // another desktop, 3 against 3 is not, and x11AllDesktops against 3 is not either, though
        // the values differ.
        EXPECT_EQ(actual.isOnAnotherDesktop, row.expected.isOnAnotherDesktop);
        // Needs every condition at once: Normal state, not hidden, on the current desktop and not
        // override-redirect. WM_STATE can lag behind, so Normal on its own is not enough.
        EXPECT_EQ(actual.isOnScreen, row.expected.isOnScreen);
        // The hidden state is the stronger sign: it makes a window minimised on another desktop
        // and even when withdrawn, where Iconic or Withdrawn alone would not. Override-redirect
        // overrules both, so an iconic, hidden pop-up is still not minimised.
        EXPECT_EQ(actual.isMinimized, row.expected.isMinimized);
        EXPECT_EQ(actual.subrole, row.expected.subrole);
        // Takes both conditions: the input hint is false and the window does not take the focus
        // itself. A window without the hint counts as taking input.
        EXPECT_EQ(actual.takesNoInput, row.expected.takesNoInput);
    }
}

// ICCCM defines Withdrawn 0, Normal 1 and Iconic 3; anything else (the retired 2, garbage) is read as
// Withdrawn, so that no made-up state shows a window.
TEST(X11WindowClassification, WmStateValuesOutsideIcccmAreWithdrawn) {
    EXPECT_EQ(managedStateFromProperty(0), X11ManagedState::withdrawn);
    EXPECT_EQ(managedStateFromProperty(1), X11ManagedState::normal);
    EXPECT_EQ(managedStateFromProperty(3), X11ManagedState::iconic);
    // The gap inside the range: a check for values up to 3 would let this one through, so the
    // accepted numbers have to be matched one by one.
    EXPECT_EQ(managedStateFromProperty(2), X11ManagedState::withdrawn);
    // The largest 32-bit value, which would turn into -1 if it were read as a signed number.
    EXPECT_EQ(managedStateFromProperty(0xFFFFFFFF), X11ManagedState::withdrawn);
}

} // namespace
} // namespace wendlo::testing

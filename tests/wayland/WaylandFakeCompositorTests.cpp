/*
 * Drives the Wayland session and the choice of desktop against FakeToplevelCompositor. In the
 * first test, attribute writes on an accessibility element become protocol requests, the
 * compositor's thread answers with new states, and the Qt loop must run before the session shows
 * them. The second test needs no windows, just the short list of globals that the compositor
 * offers.
 */
#include "FakeToplevelCompositor.h"
#include "app/shell/DesktopChoice.h"
#include "platform/wayland/WaylandAccessibility.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandSession.h"
#include "support/QtTestApplication.h"
#include "support/RunQtUntil.h"

#include <gtest/gtest.h>

namespace wendlo::testing {
namespace {

// Against a compositor with a minimised state (sway has none): a window minimised through the
// protocol is reported so, and activating it restores it first, then activates it.
TEST(WaylandMinimisedWindow, isRestoredBeforeItIsActivated) {
    qtTestApplication();
    FakeToplevelCompositor compositor(
        {{"first", "wendlo.test.first", true}, {"second", "wendlo.test.second", false}});
    ASSERT_FALSE(compositor.socketPath().empty());
    const auto connection = WaylandConnection::open(compositor.socketPath());
    ASSERT_TRUE(connection);
    const auto session = WaylandSession::make(connection, "tech.quillon.wendlo");
    ASSERT_TRUE(session);
    const auto toplevels = session->toplevelsByRecency();
    ASSERT_EQ(toplevels.size(), 2u);
    const WaylandToplevel* second = toplevels[1];
    ASSERT_EQ(second->title, "second");
    // Kept to look the window up afresh in the session after each change.
    const WindowIdentifier window = second->window;
    const AXUIElement element = WaylandAccessibility::elementFor(*second);
    WaylandAccessibility accessibility(session);

    // As the engine minimises and restores: through the minimised attribute.
    ASSERT_EQ(
        accessibility.setAttributeValue(element, AccessibilityAttribute::minimized, CFValue::boolean(true)),
        AXError::success);
    // Success above does not mean that the state has changed yet: the compositor's answer arrives
    // through the loop.
    ASSERT_TRUE(runQtUntil([&] { return session->toplevel(window)->minimized; }));
    EXPECT_EQ(accessibility.copyAttributeValue(element, AccessibilityAttribute::minimized).value,
              CFValue::boolean(true));

    ASSERT_EQ(
        accessibility.setAttributeValue(element, AccessibilityAttribute::minimized, CFValue::boolean(false)),
        AXError::success);
    // Both conditions are needed, because the answers come one by one: after unset_minimized the
    // second window is neither minimised nor active, and only the activate that follows makes it
    // active.
    ASSERT_TRUE(runQtUntil(
        [&] { return !session->toplevel(window)->minimized && session->activeWindow() == window; }));
    // The order matters: had activate come first, the compositor would have left the still
    // minimised window inactive, and the wait above would have failed.
    EXPECT_EQ(compositor.requests(), (std::vector<std::string>{"set_minimized second",
                                                               "unset_minimized second", "activate second"}));
    EXPECT_EQ(session->toplevelsByRecency().front()->title, "second");
}

// A compositor that lacks the panel's protocols is refused with their names, as `wendlo` says it.
TEST(WaylandDesktopChoice, aCompositorWithoutTheLayerShellIsRefusedByName) {
    FakeToplevelCompositor compositor({});
    ASSERT_FALSE(compositor.socketPath().empty());
    const auto offered = WaylandConnection::probeGlobals(compositor.socketPath());
    ASSERT_TRUE(offered);
    // The compositor offers the seat and the toplevel manager, so three of the five required
    // globals remain.
    EXPECT_EQ(missingSwitcherGlobals(*offered),
              (std::vector<std::string>{"wl_compositor", "wl_shm", "zwlr_layer_shell_v1"}));
    const DesktopChoice choice = chooseDesktop({compositor.socketPath(), "", "wayland"},
                                               [&] { return missingSwitcherGlobals(*offered); });
    // The failure is read below, so the test must stop here if a desktop was chosen.
    ASSERT_FALSE(choice);
    EXPECT_NE(choice.failure().message().find(
                  "it does not offer wl_compositor, wl_shm and zwlr_layer_shell_v1 (a panel above "
                  "the windows)."),
              std::string::npos)
        << choice.failure().message();
}

} // namespace
} // namespace wendlo::testing

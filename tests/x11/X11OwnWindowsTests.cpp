/*
 * Checks the platform's handling of its own unmanaged windows against a real X server: taking a
 * window down once it is mapped, and mapping it above its siblings. The windows are created,
 * mapped and raised over the desktop's connection, while the calls under test go over the platform
 * session's. The server keeps no order between two connections, so each step that the next one
 * relies on is waited for by querying the server's state.
 */
#include "X11EngineTest.h"
#include "platform/x11/X11OwnWindows.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace wendlo::testing {
namespace {

// xcb allocates its replies with malloc, so they must go back through free, not delete.
struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};

// An override-redirect window of another connection stands in for the toolkit's panel window.
class X11OwnWindowsTest : public X11EngineTest {
protected:
    xcb_window_t createWindow() {
        xcb_connection_t* c = desktop->connection();
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const xcb_window_t window = xcb_generate_id(c);
        // Override-redirect keeps the window manager out: the server carries out map and stacking
        // requests directly, and the window stays a child of the root, where stackingIndex looks
        // for it.
        const std::uint32_t overrideRedirect = 1;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 10, 10, 50, 40, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_OVERRIDE_REDIRECT,
                          &overrideRedirect);
        xcb_flush(c);
        windows.push_back(window);
        return window;
    }
    void map(xcb_window_t window) {
        xcb_map_window(desktop->connection(), window);
        xcb_flush(desktop->connection());
    }
    std::uint8_t mapState(xcb_window_t window) {
        xcb_connection_t* c = desktop->connection();
        std::unique_ptr<xcb_get_window_attributes_reply_t, FreeDeleter> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
        // No reply counts as unmapped.
        return attributes ? attributes->map_state : std::uint8_t(XCB_MAP_STATE_UNMAPPED);
    }
    void TearDown() override {
        for (const xcb_window_t window : windows) {
            xcb_destroy_window(desktop->connection(), window);
        }
        // Without a desktop the loop above has nothing to do, since only createWindow fills the
        // list and it needs the desktop.
        if (desktop) {
            xcb_flush(desktop->connection());
        }
        X11EngineTest::TearDown();
    }
    // Where `window` is among the root's children, bottom to top.
    std::ptrdiff_t stackingIndex(xcb_window_t window) {
        xcb_connection_t* c = desktop->connection();
        std::unique_ptr<xcb_query_tree_reply_t, FreeDeleter> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, desktop->root()), nullptr));
        if (!tree) {
            return -1;
        }
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        const auto found = std::find(children, children + count, window);
        // With root children A, B, C, B gives 1 and C, the topmost, gives 2. An absent window
        // gives -1 and so compares as below every present one.
        return found == children + count ? -1 : found - children;
    }
    std::vector<xcb_window_t> windows;
};

// Whichever comes first at the server, the toolkit's map or the request to take the window down,
// the window ends unmapped.
TEST_F(X11OwnWindowsTest, AWindowToUnmapOnceMappedGoesWhetherItWasMappedBeforeOrAfter) {
    X11OwnWindows ownWindows(platform->session->sharedConnection());
    const xcb_window_t later = createWindow();
    ownWindows.unmapOnceMapped(later);
    map(later);
    EXPECT_TRUE(runUntil([&] { return mapState(later) == XCB_MAP_STATE_UNMAPPED; }));
    // Mapped again afterwards, it stays: the request was for one map only.
    map(later);
    EXPECT_TRUE(runUntil([&] { return mapState(later) != XCB_MAP_STATE_UNMAPPED; }));

    const xcb_window_t earlier = createWindow();
    map(earlier);
    // Pins down the second order: the server has already mapped the window when the request is
    // made.
    ASSERT_TRUE(runUntil([&] { return mapState(earlier) != XCB_MAP_STATE_UNMAPPED; }));
    ownWindows.unmapOnceMapped(earlier);
    EXPECT_TRUE(runUntil([&] { return mapState(earlier) == XCB_MAP_STATE_UNMAPPED; }));
}

// Shown again, the panel comes above whatever was raised while it was hidden.
TEST_F(X11OwnWindowsTest, AWindowMappedOnTopIsAboveWhatWasRaisedMeanwhile) {
    X11OwnWindows ownWindows(platform->session->sharedConnection());
    const xcb_window_t panel = createWindow();
    const xcb_window_t other = createWindow();
    ownWindows.mapOnTop(panel);
    ASSERT_TRUE(runUntil([&] { return mapState(panel) != XCB_MAP_STATE_UNMAPPED; }));
    ownWindows.unmap(panel);
    ASSERT_TRUE(runUntil([&] { return mapState(panel) == XCB_MAP_STATE_UNMAPPED; }));
    map(other);
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(desktop->connection(), other, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(desktop->connection());
    // Unmapped windows keep their place among the root's children, so the hidden panel can be
    // compared too. Unless it is below here, the last check could pass without any raise.
    ASSERT_TRUE(runUntil([&] { return stackingIndex(other) > stackingIndex(panel); }));

    ownWindows.mapOnTop(panel);
    EXPECT_TRUE(runUntil([&] {
        // Mapping alone leaves the stacking order as it was, so both conditions are needed.
        return mapState(panel) != XCB_MAP_STATE_UNMAPPED && stackingIndex(panel) > stackingIndex(other);
    }));
}

} // namespace
} // namespace wendlo::testing

/*
 * Checks which globals the switcher finds missing, first on made-up lists, then what
 * WaylandConnection reports and binds on a headless sway. The fixture borrows one SwayDesktop,
 * starts foot windows in it and stops them after each test, so that no window leaks into the next
 * one. The foreign-toplevel test sends requests through the connection and collects the events in
 * plain structs while the Qt loop runs. The last test exercises the SwayDesktop helpers
 * themselves, on which the others rely.
 */
#include "SwayDesktop.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/protocols/ForeignToplevelManagement.h"
#include "support/QtTestApplication.h"
#include "support/RunQtUntil.h"

#include <gtest/gtest.h>

namespace wendlo {
namespace {

using testing::SwayDesktop;

class WaylandConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::qtTestApplication();
        std::string whyNot;
        desktop = SwayDesktop::shared(whyNot);
        // Without a usable sway the tests are skipped, not failed, and the reason is printed.
        if (!desktop) {
            GTEST_SKIP() << "no headless sway for the Wayland tests: " << whyNot;
        }
    }
    void TearDown() override {
        // TearDown runs after a skip in SetUp as well, when desktop is still null.
        if (desktop) {
            desktop->stopAllClients();
        }
    }

    SwayDesktop* desktop = nullptr;
};

TEST(WaylandGlobals, theSwitcherNeedsASeatTheCompositorSharedMemoryForeignToplevelsAndTheLayerShell) {
    // Numbers the interfaces from 1: {"wl_seat", "wl_shm"} becomes {1, "wl_seat", 1} and {2,
    // "wl_shm", 1}.
    const auto offered = [](std::vector<std::string> interfaces) {
        std::vector<WaylandGlobal> globals;
        for (std::uint32_t index = 0; index < interfaces.size(); ++index) {
            globals.push_back({index + 1, interfaces[index], 1});
        }
        return globals;
    };
    // GNOME's and KDE's compositors offer neither of the wlroots protocols.
    EXPECT_EQ(
        missingSwitcherGlobals(offered({"wl_compositor", "wl_shm", "wl_seat", "wl_output", "xdg_wm_base"})),
        (std::vector<std::string>{"zwlr_foreign_toplevel_manager_v1", "zwlr_layer_shell_v1"}));
    // The required interfaces in a shuffled order: the order of the announcements must not matter.
    EXPECT_EQ(missingSwitcherGlobals(offered({"zwlr_layer_shell_v1", "wl_seat", "wl_shm", "wl_compositor",
                                              "zwlr_foreign_toplevel_manager_v1"})),
              std::vector<std::string>{});
    // With nothing offered, each required global counts as missing, so the sizes must agree.
    EXPECT_EQ(missingSwitcherGlobals({}).size(), std::size(switcherRequiredGlobals));
}

TEST_F(WaylandConnectionTest, bindsTheCoreGlobalsAndRecordsTheOthersOfAHeadlessSway) {
    const auto connection = WaylandConnection::open(desktop->waylandDisplay());
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->missingGlobals(), std::vector<std::string>{});
    EXPECT_TRUE(connection->seat());
    EXPECT_TRUE(connection->compositor());
    EXPECT_TRUE(connection->shm());
    EXPECT_EQ(connection->seatName(), "seat0");
    const auto manager = connection->global("zwlr_foreign_toplevel_manager_v1");
    ASSERT_TRUE(manager);
    EXPECT_GE(manager->version, 3u);
    ASSERT_EQ(connection->outputs().size(), 1u);
    const WaylandOutput& output = connection->outputs().front();
    EXPECT_EQ(output.name, "HEADLESS-1");
    EXPECT_EQ(output.modeSize, (Size{SwayDesktop::outputWidth, SwayDesktop::outputHeight}));
    // Compares addresses: the lookup must return the connection's own record, not a copy, which is
    // why output above is a reference.
    EXPECT_EQ(connection->output(output.output), &output);
    EXPECT_FALSE(connection->global("org_kde_kwin_blur"));
}

TEST_F(WaylandConnectionTest, aConnectionToNoCompositorIsNothing) {
    // The folder exists but the socket does not, so it is the connecting that fails.
    EXPECT_FALSE(WaylandConnection::open(desktop->runtimeFolder() + "/no-such-socket"));
}

// The handwritten protocol tables against sway: a bound manager announces a foot window with its
// title and app id, on the loop's own dispatch, and requests on the handle reach the compositor.
TEST_F(WaylandConnectionTest, theForeignToplevelManagerAnnouncesFootWindowsOnTheRunLoop) {
    // Started before the manager is bound, so that this window is the first one announced and
    // lands in seen.
    ASSERT_GT(desktop->startFoot("wendlo.test.first", "First window"), 0);
    const auto connection = WaylandConnection::open(desktop->waylandDisplay());
    ASSERT_TRUE(connection);
    auto* manager = connection->bind<zwlr_foreign_toplevel_manager_v1>(
        zwlr_foreign_toplevel_manager_v1_interface, foreignToplevelManagerVersion);
    ASSERT_TRUE(manager);

    // What the events of one handle have reported. The listeners receive it as their user data,
    // and updates counts the done events.
    struct Seen {
        zwlr_foreign_toplevel_handle_v1* handle = nullptr;
        std::string title;
        std::string appId;
        bool activated = false;
        int updates = 0;
        // Where the handles of the windows announced after the first one report.
        struct Seen* later = nullptr;
    } seen, later;
    seen.later = &later;
    // Static because libwayland keeps the pointer to the table, not a copy. The entries follow the
    // protocol's event order, and events of no interest get empty functions, as a null entry would
    // abort.
    static const zwlr_foreign_toplevel_handle_v1_listener handleListener{
        [](void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
            static_cast<Seen*>(data)->title = title;
        },
        [](void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
            static_cast<Seen*>(data)->appId = appId;
        },
        [](void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {},
        [](void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {},
        [](void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
            auto& target = *static_cast<Seen*>(data);
            // Each state event carries the full set, so the flag starts from false. The size is in
            // bytes: one state gives 4 / 4 = 1 turn, an empty array none, which leaves the window
            // inactive.
            target.activated = false;
            const auto* state = static_cast<const std::uint32_t*>(states->data);
            for (std::size_t index = 0; index < states->size / sizeof(std::uint32_t); ++index) {
                target.activated |= state[index] == std::uint32_t(ForeignToplevelState::activated);
            }
        },
        [](void* data, zwlr_foreign_toplevel_handle_v1*) { ++static_cast<Seen*>(data)->updates; },
        [](void*, zwlr_foreign_toplevel_handle_v1*) {},
        [](void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {},
    };
    static const zwlr_foreign_toplevel_manager_v1_listener managerListener{
        [](void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle) {
            Seen* target = static_cast<Seen*>(data);
            // The first handle goes to seen and the next to later; there is room for two windows
            // only.
            if (target->handle) {
                target = target->later;
            }
            target->handle = handle;
            // Attached inside the callback, because the handle's own events follow at once and are
            // dropped while it has no listener.
            addForeignToplevelHandleListener(handle, &handleListener, target);
        },
        [](void*, zwlr_foreign_toplevel_manager_v1*) {},
    };
    addForeignToplevelManagerListener(manager, &managerListener, &seen);
    connection->flush();

    // Waits for done, not for the title, since done marks the title, app id and states as
    // complete.
    ASSERT_TRUE(testing::runQtUntil([&] { return seen.updates > 0; }));
    EXPECT_EQ(seen.title, "First window");
    EXPECT_EQ(seen.appId, "wendlo.test.first");
    EXPECT_TRUE(seen.activated);

    // Focus elsewhere, then back through the protocol with the seat.
    ASSERT_GT(desktop->startFoot("wendlo.test.second", "Second window"), 0);
    // Sway focuses the new window, which takes the activation from the first.
    ASSERT_TRUE(testing::runQtUntil([&] { return !seen.activated; }));
    zwlr_foreign_toplevel_handle_v1_activate(seen.handle, connection->seat());
    connection->flush();
    // Asks sway itself for the focused window, which proves that the request took effect there.
    ASSERT_TRUE(desktop->waitUntil([&] {
        const auto focused = desktop->focusedWindow();
        return focused && focused->appId == "wendlo.test.first";
    }));

    EXPECT_EQ(later.appId, "wendlo.test.second");
    zwlr_foreign_toplevel_handle_v1_destroy(seen.handle);
    zwlr_foreign_toplevel_handle_v1_destroy(later.handle);
    // The manager has no destroy request: stop asks the compositor to finish, the roundtrip lets
    // it answer, and then the proxy is freed on the client's side alone.
    zwlr_foreign_toplevel_manager_v1_stop(manager);
    connection->roundtrip();
    wl_proxy_destroy(reinterpret_cast<wl_proxy*>(manager));
}

TEST_F(WaylandConnectionTest, theFixtureSeesFootWindowsAndSwaysOwnFocusChanges) {
    ASSERT_GT(desktop->startFoot("wendlo.test.a", "Window A"), 0);
    const pid_t second = desktop->startFoot("wendlo.test.b", "Window B");
    ASSERT_GT(second, 0);
    // With no window focused, value_or supplies an empty Window and the comparison fails cleanly.
    EXPECT_EQ(desktop->focusedWindow().value_or(SwayDesktop::Window{}).appId, "wendlo.test.b");
    ASSERT_TRUE(desktop->focus("wendlo.test.a"));
    desktop->stopClient(second);
    // Read without waiting, so stopClient must not return before sway has dropped the window.
    const auto windows = desktop->windows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows.front().title, "Window A");
    EXPECT_FALSE(desktop->command("no-such-command"));
}

} // namespace
} // namespace wendlo

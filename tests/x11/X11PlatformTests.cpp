#include "X11EngineTest.h"
#include "platform/DesktopWording.h"
#include "platform/x11/X11DesktopWording.h"

namespace wendlo::testing {
namespace {

using X11PlatformTest = X11EngineTest;

// The X11 desktop's builder is the only place its services are put together: its set is complete as
// it comes, with the desktop's own answers where the simulated one differs.
TEST_F(X11PlatformTest, TheBuilderGivesACompleteSetOfTheDesktopsOwnParts) {
    const PlatformServices& services = platform->services;
    EXPECT_EQ(missingPlatformService(services), std::nullopt);
    EXPECT_EQ(services.wording, &x11DesktopWording());
    EXPECT_FALSE(services.hasPrivateWindowFocus);
    EXPECT_TRUE(services.drawsSwitcherAhead);
    EXPECT_TRUE(services.observeSwitcherWindowChanges);
    EXPECT_TRUE(services.heldShortcuts);
    EXPECT_TRUE(services.openPermissionSettings);
    EXPECT_EQ(services.eventTaps, platform->eventTaps);
    EXPECT_EQ(services.mainRunLoop, platform->runLoop);
}

} // namespace
} // namespace wendlo::testing

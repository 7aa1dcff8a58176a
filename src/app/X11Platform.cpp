#include "app/X11Platform.h"

#include "platform/posix/PosixDynamicLoader.h"
#include "platform/posix/PosixFileManager.h"
#include "platform/posix/PropertyListFileUserDefaults.h"
#include "platform/qt/QtSharedApplication.h"

#include <cstdlib>
#include <string_view>
#include <unistd.h>

namespace wendlo {

namespace {

// Until the key grabs exist, no tap can be made; the engine retries as it does without permission.
class UnavailableEventTapSystem final : public EventTapSystem {
public:
    std::optional<EventTapHandle> createTap(EventTapLocation, EventTapPlacement, EventTapOptions, EventMask,
                                            EventTapCallback, void*) override {
        return std::nullopt;
    }
    std::shared_ptr<RunLoopSource> createRunLoopSource(EventTapHandle, std::int64_t) override {
        return nullptr;
    }
    void enableTap(EventTapHandle, bool) override {}
    bool isTapEnabled(EventTapHandle) const override { return false; }
    void invalidateTap(EventTapHandle) override {}
    std::int64_t integerValueField(const Event& event, EventField field) const override {
        return event.integerFields[static_cast<std::size_t>(field)];
    }
    EventFlags flags(const Event& event) const override { return event.flags; }
    EventFlags sourceFlagsState(EventSourceState) const override { return 0; }
    std::size_t keyboardUnicodeString(const Event&, std::size_t, char16_t*) const override { return 0; }
};

// The program has no windows of its own yet.
bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace

std::unique_ptr<X11Platform> X11Platform::open(const std::string& displayName) {
    auto session = X11Session::open(displayName);
    if (!session) {
        return nullptr;
    }
    auto platform = std::make_unique<X11Platform>();
    platform->runLoop = QtRunLoop::make();
    platform->runLoop->installForTasks();
    platform->session = session;
    platform->bundles = std::make_shared<XdgApplicationBundles>();
    platform->defaultCenter = std::make_shared<SimulatedNotificationCenter>();
    platform->workspaceCenter = std::make_shared<SimulatedNotificationCenter>();
    platform->distributedCenter = std::make_shared<SimulatedNotificationCenter>();
    platform->accessibility = std::make_shared<X11Accessibility>(session);
    platform->accessibilityObservation =
        std::make_shared<X11AccessibilityObservation>(session, platform->runLoop);
    platform->windowServer = std::make_shared<X11WindowServer>(session);
    platform->workspace = std::make_shared<X11Workspace>(session, platform->bundles,
                                                         platform->workspaceCenter, platform->runLoop);
    platform->alertSound = std::make_shared<X11AlertSound>(session->sharedConnection());
    platform->fileManager =
        std::make_shared<XdgApplicationFileManager>(std::make_shared<PosixFileManager>(), platform->bundles);
    platform->eventTaps = std::make_shared<UnavailableEventTapSystem>();
    platform->application = std::make_shared<QtSharedApplication>(platform->defaultCenter);
    platform->applicationWindows = std::make_shared<ApplicationWindowList>();
    platform->screenCapture = X11ScreenCapture::make(session);
    platform->userDefaults = std::make_shared<PropertyListFileUserDefaults>();
    platform->dynamicLoader = std::make_shared<PosixDynamicLoader>();
    platform->logind =
        std::make_unique<LogindSessionMonitor>(platform->workspaceCenter, platform->distributedCenter);
    return platform;
}

PlatformServices X11Platform::services() const {
    PlatformServices services;
    services.mainRunLoop = runLoop;
    services.accessibility = accessibility;
    services.accessibilityObservation = accessibilityObservation;
    services.windowServer = windowServer;
    services.workspace = workspace;
    services.eventTaps = eventTaps;
    services.defaultNotificationCenter = defaultCenter;
    services.distributedNotificationCenter = distributedCenter;
    services.userDefaults = userDefaults;
    services.application = application;
    services.fileManager = fileManager;
    services.alertSound = alertSound;
    services.dynamicLoader = dynamicLoader;
    services.applicationWindows = applicationWindows;
    services.screenCapture = screenCapture;
    services.currentProcessIdentifier = static_cast<ProcessIdentifier>(::getpid());
    return services;
}

DesktopPlatformChoice chooseDesktopPlatform() {
    const char* sessionType = std::getenv("XDG_SESSION_TYPE");
    if (isSet("WAYLAND_DISPLAY") || (sessionType && std::string_view(sessionType) == "wayland")) {
        return DesktopPlatformChoice::wayland;
    }
    return isSet("DISPLAY") ? DesktopPlatformChoice::x11 : DesktopPlatformChoice::none;
}

} // namespace wendlo

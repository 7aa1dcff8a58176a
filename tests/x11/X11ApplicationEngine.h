#pragma once

#include "X11TestDesktop.h"
#include "app/WendloApplicationDelegate.h"
#include "app/X11KeyboardBinding.h"
#include "app/X11Platform.h"
#include "platform/Task.h"
#include "platform/qt/HeldShortcutsNotice.h"
#include "platform/simulated/SimulatedSwitcherOverlayPanel.h"
#include "platform/simulated/SimulatedUserDefaults.h"
#include "settings/window/SettingsWindow.h"
#include "support/QtTestApplication.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace wendlo::testing {

// The whole application's engine on a real desktop (the program's windows drawn offscreen), with its
// log recorded, as `wendlo` builds it; the preferences kept in memory.
class X11ApplicationEngine {
public:
    explicit X11ApplicationEngine(X11TestDesktop& desktop) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qtTestApplication();
        platform = X11Platform::open(desktop.displayName(), std::make_shared<SimulatedUserDefaults>());
        if (!platform) {
            return;
        }
        logScope_ = std::make_unique<ScopedLogSink>(log);
        PlatformServices services = platform->services;
        // The panel records what it was asked to do: the program's windows are offscreen here.
        services.overlayPanelFactory = [](std::shared_ptr<const SwitcherOverlayViewModel>) {
            return std::make_shared<SimulatedSwitcherOverlayPanel>();
        };
        delegate = WendloApplicationDelegate::make(services);
        keyboardBinding_ = bindKeyboardToEngine(platform->eventTaps, *delegate);
        delegate->applicationDidFinishLaunching();
    }
    ~X11ApplicationEngine() {
        if (delegate) {
            delegate->applicationWillTerminate();
        }
        keyboardBinding_.reset();
        delegate.reset();
        logScope_.reset();
        platform.reset();
        installTaskRunLoop({});
    }

    // The three places a person looks: the welcome window, the Shortcuts pane, About's permissions.
    std::vector<HeldShortcutsNotice*> notices() {
        delegate->permissionOnboardingWindowController()->present();
        delegate->settingsWindowController()->showWindow();
        SettingsWindow* settings = delegate->settingsWindowController()->window();
        return {delegate->permissionOnboardingWindowController()->view()->heldShortcutsNotice(),
                settings->shortcutsPane()->heldShortcutsNotice(),
                settings->aboutPane()->heldShortcutsNotice()};
    }

    // With WENDLO_SCREENSHOTS set, the welcome window and each settings pane as PNGs there.
    void writeScreenshots(const std::string& prefix) {
        const char* folder = std::getenv("WENDLO_SCREENSHOTS");
        if (!folder || !*folder) {
            return;
        }
        const std::filesystem::path output(folder);
        delegate->permissionOnboardingWindowController()->window()->writeSnapshot(
            (output / (prefix + "-welcome.png")).string());
        SettingsWindowController& settings = *delegate->settingsWindowController();
        for (const auto& [pane, name] :
             {std::pair{SettingsPane::general, "general"}, std::pair{SettingsPane::shortcuts, "shortcuts"},
              std::pair{SettingsPane::about, "about"}}) {
            settings.window()->selectPane(pane);
            EXPECT_TRUE(settings.renderToPng((output / (prefix + "-settings-" + name + ".png")).string()));
        }
    }

    std::unique_ptr<X11Platform> platform;
    std::shared_ptr<RecordingLogSink> log = std::make_shared<RecordingLogSink>();
    std::shared_ptr<WendloApplicationDelegate> delegate;

private:
    std::unique_ptr<ScopedLogSink> logScope_;
    Subscription keyboardBinding_;
};

} // namespace wendlo::testing

#include "app/X11KeyboardBinding.h"
#include "app/X11Platform.h"
#include "app/diagnostics/BugReportComposer.h"
#include "app/diagnostics/MainBundle.h"
#include "app/playground/PlaygroundCommand.h"
#include "app/shell/CommandLine.h"
#include "app/shell/WendloApp.h"
#include "app/simulation/SimulateCommand.h"
#include "platform/x11/X11NativeMappingFilter.h"

#include <QApplication>
#include <iostream>
#include <string>
#include <vector>

namespace {

std::optional<wendlo::DesktopPlatform> openX11Desktop();

} // namespace

int main(int argc, char** argv) {
    using wendlo::CommandLine;
    const CommandLine line = wendlo::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!line.error.empty()) {
        std::cerr << "wendlo: " << line.error << "\n\n" << wendlo::commandLineHelp();
        return 2;
    }
    switch (line.command) {
    case CommandLine::Command::help:
        std::cout << wendlo::commandLineHelp();
        return 0;
    case CommandLine::Command::version:
        std::cout << "Wendlo "
                  << wendlo::BugReportComposer::applicationVersionString(*wendlo::wendloMainBundle()) << "\n";
        return 0;
    case CommandLine::Command::simulate:
        return wendlo::runSimulateCommand(line.simulateArguments, std::cout, std::cerr);
    case CommandLine::Command::playground:
        return wendlo::runPlayground(line.scenario, line.verbose);
    case CommandLine::Command::run:
        break;
    }
    if (const auto reason = wendlo::unsupportedSessionReason()) {
        std::cerr << *reason << "\n";
        return 2;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName("wendlo");
    return wendlo::runWendloApp(line, openX11Desktop);
}

namespace {

std::optional<wendlo::DesktopPlatform> openX11Desktop() {
    std::shared_ptr<wendlo::X11Platform> platform = wendlo::X11Platform::open();
    if (!platform) {
        std::cerr << "wendlo: cannot reach the X display " << qgetenv("DISPLAY").toStdString() << "\n";
        return std::nullopt;
    }
    wendlo::DesktopPlatform desktop{platform->services(), platform, {}};
    std::weak_ptr<wendlo::QtRunLoop> runLoop = platform->runLoop;
    desktop.setEventTracking = [runLoop](bool tracking) {
        if (auto loop = runLoop.lock()) {
            loop->setEventTracking(tracking);
        }
    };
    desktop.attachEngine = [platform](const wendlo::WendloApplicationDelegate& delegate) {
        return wendlo::bindKeyboardToEngine(platform->eventTaps, delegate);
    };
    // The panel's window goes once the window manager has made the chosen window active, and comes
    // and goes without Qt's round trips.
    std::weak_ptr<wendlo::X11Session> session = platform->session;
    desktop.overlayHooks.hideGate = [session](std::function<void()> hide) {
        if (auto strong = session.lock()) {
            strong->whenActivationSettles(std::move(hide));
        } else {
            hide();
        }
    };
    // Qt is kept from seeing those maps and unmaps: it keeps the panel's content drawn while the
    // window is down, and a map then costs one copy of it.
    auto mappingFilter = std::make_shared<wendlo::X11NativeMappingFilter>();
    QCoreApplication::instance()->installNativeEventFilter(mappingFilter.get());
    desktop.overlayHooks.nativeMapping =
        [session, mappingFilter](QWindow& window, wendlo::QtSwitcherOverlayPanel::NativeVisibility visibility) {
            auto strong = session.lock();
            if (!strong) {
                return;
            }
            mappingFilter->adopt(window);
            const auto native = static_cast<xcb_window_t>(window.winId());
            switch (visibility) {
            case wendlo::QtSwitcherOverlayPanel::NativeVisibility::mapped:
                strong->mapOwnWindowOnTop(native);
                break;
            case wendlo::QtSwitcherOverlayPanel::NativeVisibility::unmapped:
                strong->unmapOwnWindow(native);
                break;
            case wendlo::QtSwitcherOverlayPanel::NativeVisibility::unmappedOnceMapped:
                strong->unmapOwnWindowOnceMapped(native);
                break;
            }
        };
    return desktop;
}

} // namespace

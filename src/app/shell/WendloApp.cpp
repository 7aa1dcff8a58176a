/*
 * Runs the program from claiming the single instance to its exit status. Start-up passes three
 * gates: the instance, the desktop and the desktop's services. A failure at one of them prints the
 * messages buffered so far and returns 1, while handing over to a running instance returns 0. Past
 * the gates, the menu, the reopen and gesture handlers and the Qt signals reach the delegate
 * through weak pointers, so a call that comes after its release does nothing. Launching finishes
 * inside the event loop, and the delegate is released once that loop has returned.
 */
#include "app/shell/WendloApp.h"

#include "app/WendloApplicationDelegate.h"
#include "app/diagnostics/MainBundle.h"
#include "app/shell/MenuActions.h"
#include "app/shell/MenuBarExtra.h"
#include "app/shell/ShellDialogs.h"
#include "app/shell/ShellImages.h"
#include "app/shell/SingleInstance.h"
#include "platform/BufferedLogSink.h"
#include "platform/posix/JournalLogSink.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTimer>
#include <csignal>
#include <iostream>
#include <sys/socket.h>
#include <unistd.h>

namespace wendlo {
namespace {

const Logger lifecycleLog{LogCategory::lifecycle};

void showAboutPanel() {
    makeAboutPanel()->show();
}

void showBugReport(const std::string& report) {
    makeBugReportDialog(report)->show();
}

// SIGINT and SIGTERM end the program as Quit does. The handler only writes a byte (all a handler may
// safely do); the event loop reads it and quits, so termination runs its usual steps.
int signalPipe[2] = {-1, -1};

void writeSignalByte(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// The socket pair is made before the handlers are installed, so writeSignalByte does not run with
// the initial -1. If the pair cannot be made the result is null and both signals keep the action
// they had. The caller must hold the notifier for as long as the event loop runs; without it
// nobody reads the byte and the signals no longer quit.
std::unique_ptr<QSocketNotifier> quitOnTerminationSignals() {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        return nullptr;
    }
    auto notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [] {
        char byte = 0;
        // The byte has to be taken out, because the notifier fires again for as long as something
        // is left to read.
        [[maybe_unused]] const ssize_t read = ::read(signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = writeSignalByte;
    sigemptyset(&action.sa_mask);
    // Lets system calls that a signal interrupts resume where the system allows it, rather than
    // fail with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return notifier;
}

void printEarlyLog(BufferedLogSink& earlyLog) {
    StandardErrorLogSink standardError(systemWallClock);
    earlyLog.replay(standardError);
}

} // namespace

void installApplicationLogSink(bool verbose, Clock clock) {
    const LogLevel minimum = verbose ? LogLevel::debug : LogLevel::info;
    std::shared_ptr<LogSink> sink;
    if (JournalLogSink::isJournalAvailable()) {
        sink = std::make_shared<JournalLogSink>(minimum);
    } else {
        sink = std::make_shared<StandardErrorLogSink>(std::move(clock), minimum);
    }
    // The new sink goes in before the old one is replayed, so a message logged in between is not
    // left behind in a buffer that has already been emptied to its successor.
    const std::shared_ptr<LogSink> previous = installLogSink(sink);
    // With no earlier sink, or one that is not a buffer, the cast gives null and there is nothing
    // to replay.
    if (auto* early = dynamic_cast<BufferedLogSink*>(previous.get())) {
        early->replay(*sink);
    }
}

int runWendloApp(const CommandLine& commandLine, const DesktopPlatformOpener& openDesktop) {
    QApplication::setQuitOnLastWindowClosed(false); // closing the settings or welcome window never quits
    // Until the log has its place (the journal, once the desktop is open), messages wait here; an exit
    // before then prints them, so that it says why.
    const auto earlyLog = std::make_shared<BufferedLogSink>();
    installLogSink(earlyLog);

    SingleInstance instance(SingleInstance::defaultSocketPath().value_or(std::string()));
    switch (instance.claim()) {
    case SingleInstance::Role::handedOver:
        return 0;
    case SingleInstance::Role::unavailable:
        printEarlyLog(*earlyLog);
        return 1;
    case SingleInstance::Role::primary:
        break;
    }

    std::optional<DesktopPlatform> desktop = openDesktop();
    if (!desktop) {
        printEarlyLog(*earlyLog);
        return 1;
    }
    if (const auto missing = missingPlatformService(desktop->services)) {
        lifecycleLog.error("the desktop has no %{public}s service; Wendlo cannot start",
                           std::string(*missing));
        printEarlyLog(*earlyLog);
        return 1;
    }
    // This replays the buffer into the lasting sink, which is why the returns above print the
    // early log themselves and nothing below has to.
    installApplicationLogSink(commandLine.verbose, desktop->services.mainRunLoop->clock());
    std::shared_ptr<WendloApplicationDelegate> delegate = WendloApplicationDelegate::make(desktop->services);
    // Attached before the launch timer can run. A desktop without attachEngine gets an empty
    // subscription, whose reset at the end is harmless.
    Subscription engineAttachment = desktop->attachEngine ? desktop->attachEngine(*delegate) : Subscription();

    const MenuActionHandlers handlers{showAboutPanel, [] { QCoreApplication::quit(); }, showBugReport};
    std::weak_ptr<WendloApplicationDelegate> weakDelegate = delegate;
    MenuBarExtra menuBarExtra({delegate->preferencesStore(), delegate->permissionStatusCoordinator(),
                               delegate->softwareUpdateService(),
                               [weakDelegate, handlers](MenuAction action) {
                                   if (auto strong = weakDelegate.lock()) {
                                       performMenuAction(action, *strong, handlers);
                                   }
                               },
                               desktop->setEventTracking, delegate->platform().wording});

    instance.setReopenHandler([weakDelegate] {
        if (auto strong = weakDelegate.lock()) {
            // As a desktop does when a running application is opened again: it comes to the front with
            // its windows (the settings, buried under others, are raised and take the focus), and then
            // decides what else to show. The list holds exactly the windows on screen.
            strong->platform().application->activateIgnoringOtherApplications();
            strong->applicationShouldHandleReopen(!strong->platform().applicationWindows->windows().empty());
        }
    });
    if (desktop->performGesture) {
        instance.setGestureHandler([weakDelegate, perform = desktop->performGesture](DesktopGesture gesture) {
            if (auto strong = weakDelegate.lock()) {
                perform(gesture, *strong);
            }
        });
    }
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged,
                     [weakDelegate](Qt::ApplicationState state) {
                         if (auto strong = weakDelegate.lock(); strong && state == Qt::ApplicationActive) {
                             strong->applicationDidBecomeActive();
                         }
                     });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [weakDelegate] {
        if (auto strong = weakDelegate.lock()) {
            strong->applicationWillTerminate();
        }
    });

    // A zero timer fires once exec() is running, so launching happens inside the event loop, where
    // a call to quit takes effect; before exec() it would be lost.
    QTimer::singleShot(0, [weakDelegate] {
        auto strong = weakDelegate.lock();
        if (!strong) {
            return;
        }
        strong->applicationDidFinishLaunching();
        // A user who chose to hide the icon does not get the settings opened here: the error and
        // the window are for an icon that is wanted but has nowhere to appear.
        if (!QSystemTrayIcon::isSystemTrayAvailable() &&
            strong->preferencesStore()->preferences().menuBarIconVisible) {
            lifecycleLog.error(
                "no system tray on this desktop; opening the settings so Wendlo stays reachable");
            strong->applicationShouldHandleReopen(false);
        }
    });
    const auto signalNotifier = quitOnTerminationSignals();
    const int status = QApplication::exec();
    // The attachment was given a reference to the delegate, so it ends first. Both go before the
    // desktop, whose services the delegate was made from.
    engineAttachment.reset();
    delegate.reset();
    return status;
}

} // namespace wendlo

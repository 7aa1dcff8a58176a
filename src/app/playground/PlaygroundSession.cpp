/*
 * Joins the simulated platform, the engine's delegate, the overlay, the pump and the window into
 * one running playground. Input first brings virtual time up to date, then reaches the simulated
 * desktop, then runs the work it queued; pump steps and input both end in afterStep, which drains
 * the overlay's lines and refreshes the window. The owner calls launch, then terminate, before
 * destruction.
 */
#include "app/playground/PlaygroundSession.h"

#include "platform/Task.h"

#include <iostream>

namespace wendlo {

PlaygroundSession::PlaygroundSession(const Scenario& scenario, Options options)
    : platform_(scenario), pump_(platform_.runLoop, std::move(options.timeSource)),
      printOverlay_(options.printOverlay) {
    if (options.standardErrorLevel) {
        // Uses the run loop's clock, so log times follow virtual time and not the wall clock.
        logScope_ = std::make_unique<ScopedLogSink>(
            std::make_shared<StandardErrorLogSink>(platform_.runLoop->clock(), *options.standardErrorLevel));
    }
    installTaskRunLoop(platform_.runLoop);
    // The panel factory has to be in the services before the delegate is made from them; the
    // observer can only be added afterwards.
    overlay_.configure(platform_);
    delegate_ = WendloApplicationDelegate::make(platform_.services);
    overlay_.observe(*delegate_->overlayCoordinator());
    // As the system does: the delegate hears of each activation of the program.
    didBecomeActiveObserver_ = platform_.defaultCenter->addObserver(
        ApplicationNotification::didBecomeActive,
        [this](const Notification&) { delegate_->applicationDidBecomeActive(); });
    window_ = std::make_unique<PlaygroundWindow>(platform_.desktop, platform_.keyboard, options.scanCodes);
    window_->setCaption([this] { return overlay_.caption(); });
    window_->setBeforeInput([this] { pump_.catchUp(); });
    window_->setAfterInput([this] {
        platform_.runLoop->runUntilIdle();
        afterStep();
    });
    pump_.setAfterStep([this] { afterStep(); });
    // The menu-bar extra of the real program, acting on this desktop's engine; its Quit closes the
    // playground.
    const MenuActionHandlers handlers{[] {}, [this] { window_->close(); }};
    // The action callback copies the handlers, which are local to this constructor, and runs
    // queued work at once instead of waiting for the pump.
    menuBarExtra_ = std::make_unique<MenuBarExtra>(
        MenuBarExtra::Collaborators{delegate_->preferencesStore(),
                                    delegate_->permissionStatusCoordinator(),
                                    delegate_->softwareUpdateService(),
                                    [this, handlers](MenuAction action) {
                                        performMenuAction(action, *delegate_, handlers);
                                        platform_.runLoop->runUntilIdle();
                                    },
                                    {}});
}

PlaygroundSession::~PlaygroundSession() {
    pump_.stop();
    menuBarExtra_.reset();
    // The window goes before the engine it feeds, and the engine before the run loop its tasks use.
    window_.reset();
    // This observer calls through delegate_, so it goes before the run loop is drained and the
    // delegate is dropped.
    platform_.defaultCenter->removeObserver(*didBecomeActiveObserver_);
    platform_.runLoop->runUntilIdle(); // destroys the windows closed last
    delegate_.reset();
    installTaskRunLoop({});
}

void PlaygroundSession::launch() {
    if (launched_) {
        return;
    }
    launched_ = true;
    delegate_->applicationDidFinishLaunching();
    platform_.runLoop->runUntilIdle();
    pump_.start();
    window_->show();
    window_->activateWindow();
}

void PlaygroundSession::terminate() {
    if (!launched_) {
        return;
    }
    launched_ = false;
    // Stopped first, so the pump takes no more steps while the engine shuts down.
    pump_.stop();
    delegate_->applicationWillTerminate();
    platform_.runLoop->runUntilIdle();
    afterStep();
}

void PlaygroundSession::afterStep() {
    // Lines are taken even when they are not printed, so they do not pile up in the transcript.
    for (const std::string& line : overlay_.takeLines()) {
        if (printOverlay_) {
            std::cerr << "overlay: " << line << "\n";
        }
    }
    if (window_) {
        window_->refresh();
    }
}

} // namespace wendlo

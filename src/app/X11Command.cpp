/*
 * Runs the engine on an X11 desktop from a command line: it checks the arguments and the kind of
 * session, sets up Qt, opens the platform, and hands the platform's services to the delegate with
 * an overlay follower that prints to the output. The order matters, as each step relies on the one
 * before it. Control then stays in the Qt event loop, between the delegate's launch and terminate
 * calls, and the loop's exit code becomes the result.
 */
#include "app/X11Command.h"

#include "app/WendloApplicationDelegate.h"
#include "app/X11Platform.h"
#include "platform/Logging.h"

#include <QApplication>
#include <csignal>

namespace wendlo {

namespace {

// The overlay comes with the panel; until then a session shows its cards on standard output.
class PrintingOverlayPresenter final : public SwitcherOverlayPresenting {
public:
    explicit PrintingOverlayPresenter(std::ostream& output) : output_(output) {}
    bool isPresented() const override { return presented_; }
    void presentSwitcher(const std::vector<SwitchableWindow>& windows,
                         std::ptrdiff_t selectedIndex) override {
        presented_ = true;
        output_ << "cards:";
        // Two windows with selectedIndex 1 print "cards: Mail — Inbox | *Files — Home". The
        // comparison is signed, so a negative selection marks no card.
        for (std::size_t index = 0; index < windows.size(); ++index) {
            output_ << (index ? " |" : "") << (std::ptrdiff_t(index) == selectedIndex ? " *" : " ")
                    << windows[index].owningApplicationName << " — " << windows[index].windowTitle;
        }
        output_ << std::endl;
    }
    void updateSelection(std::ptrdiff_t selectedIndex) override {
        output_ << "selected: " << selectedIndex << std::endl;
    }
    void presentLauncher(const LauncherOverlayPresentation&) override { presented_ = true; }
    void dismiss() override {
        // Opening the launcher prints nothing but sets the same flag, so its closing is reported
        // too, while a second dismiss in a row stays silent.
        if (presented_) {
            presented_ = false;
            output_ << "dismissed" << std::endl;
        }
    }

private:
    std::ostream& output_;
    bool presented_ = false;
};

void quitOnSignal(int) {
    QCoreApplication::quit();
}

} // namespace

int runX11Command(const std::vector<std::string>& arguments, std::ostream& output, std::ostream& errors) {
    std::string display;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        // A trailing --display without a name falls through to the usage error; when the option is
        // repeated, the last name wins.
        if (arguments[index] == "--display" && index + 1 < arguments.size()) {
            display = arguments[++index];
        } else {
            errors << "unknown argument \"" << arguments[index] << "\"\nusage: wendlo x11 [--display NAME]\n";
            return 1;
        }
    }
    // Naming a display skips this test, so an X server can still be chosen from within a Wayland
    // session.
    if (display.empty() && chooseDesktopPlatform() == DesktopPlatformChoice::wayland) {
        errors
            << "Wendlo needs an X11 session: this is a Wayland session, where X11 programs can neither see "
               "nor switch the other windows. Log in to an X11 session (\"GNOME on Xorg\" or similar) and "
               "start it again.\n";
        return 2;
    }
    // Has to happen before QApplication is constructed, because that is when Qt picks its display.
    if (!display.empty()) {
        qputenv("DISPLAY", display.c_str()); // Qt's own windows go to the same display
    }
    // QApplication keeps references to argc and argv, so these locals must outlive it.
    int argc = 1;
    char name[] = "wendlo";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    auto platform = X11Platform::open(display);
    if (!platform) {
        errors << "cannot reach the X display " << (display.empty() ? "$DISPLAY" : display) << "\n";
        return 1;
    }
    output << "running on the X display; window manager: "
           << (platform->session->hasWindowManager() ? platform->session->windowManagerName() : "none")
           << std::endl;
    // Declared before the delegate and therefore destroyed after it, so the sink is still there
    // while the engine is torn down.
    const ScopedLogSink logToStandardError(
        std::make_shared<StandardErrorLogSink>(platform->runLoop->clock()));
    auto delegate = WendloApplicationDelegate::make(platform->services(),
                                                    std::make_shared<PrintingOverlayPresenter>(output));
    std::signal(SIGINT, quitOnSignal);
    std::signal(SIGTERM, quitOnSignal);
    delegate->applicationDidFinishLaunching();
    const int status = application.exec();
    delegate->applicationWillTerminate();
    return status;
}

} // namespace wendlo

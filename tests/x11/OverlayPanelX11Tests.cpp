/*
 * Checks the switcher overlay's panel on a private Xvfb with openbox: that it appears without
 * taking the focus, and that a panel drawn ahead looks the same as one drawn afresh. The test
 * program starts itself again as the process that owns the panel; an environment variable picks
 * one of two roles, which run during static initialisation and report as text lines on standard
 * output. The fixture starts the server before the window manager, inspects both through its own
 * xcb connection, and judges the lines it reads from the child.
 */
#include "ChildProcesses.h"
#include "app/X11Platform.h"
#include "overlay/NoThumbnailCaptureService.h"
#include "overlay/SwitcherOverlayCoordinator.h"
#include "overlay/views/QtOverlayPanelFactory.h"
#include "overlay/views/SwitcherOverlayView.h"
#include "platform/qt/QtScreens.h"
#include "platform/simulated/SimulatedUserDefaults.h"
#include "support/FakeSwitcherServices.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/damage.h>
#include <xcb/xcb.h>

namespace wendlo {
namespace {

// The panel runs in a process of its own (this test program started again with
// WENDLO_OVERLAY_PANEL_SHOW set), because a test program's one QApplication draws offscreen. That
// process shows the overlay several times, leaves it up, writes "shown WINDOW-ID" and waits to be
// stopped.
int showOverlayPanel() {
    // QApplication keeps references to argc and argv for its whole life, so they are static rather
    // than temporaries.
    static int argc = 1;
    static char name[] = "wendlo-overlay-panel";
    static char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    auto screens = std::make_shared<QtScreens>();
    auto coordinator = std::make_shared<SwitcherOverlayCoordinator>(
        std::make_shared<NoThumbnailCaptureService>(), std::make_shared<testing::FakePreferencesProvider>(),
        screens, screens, qtOverlayPanelFactory(nullptr));
    const std::vector<SwitchableWindow> windows = {testing::makeWindow(1, 10, "Terminal", "zsh"),
                                                   testing::makeWindow(2, 11, "Editor", "notes.txt"),
                                                   testing::makeWindow(3, 12, "Browser", "Start Page")};
    // The cast to a reference throws if the factory made another kind of panel, which ends the
    // process before it reports anything.
    auto& panel = dynamic_cast<QtOverlayPanel&>(coordinator->panel());
    // The native window handle is null until Qt creates the window, so it is tested first. The 50
    // ms limit lets the deadline be checked when no event comes; after five seconds the caller
    // simply goes on.
    const auto waitUntilExposed = [&] {
        const QDeadlineTimer deadline(5000);
        while (!(panel.window().windowHandle() && panel.window().windowHandle()->isExposed()) &&
               !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
    };
    // Repeated showing and hiding comes first, so the state inspected later is that of a reused
    // panel. The selection cycles through 0, 1, 2, so the last round, 19, selects 1.
    for (int show = 0; show < 20; ++show) {
        coordinator->presentSwitcher(shareSwitchableWindows(windows), show % 3);
        waitUntilExposed();
        coordinator->dismiss();
        QCoreApplication::processEvents();
    }
    // This presentation is not dismissed: the parent inspects the window while it is up.
    coordinator->presentSwitcher(shareSwitchableWindows(windows), 1);
    waitUntilExposed();
    std::printf("shown %llu\n", static_cast<unsigned long long>(panel.window().winId()));
    // Standard output is a pipe here and therefore fully buffered; without the flush the parent
    // would wait for the line until its deadline.
    std::fflush(stdout);
    char buffer[16];
    // Blocks until the parent closes its end of the pipe or stops the process. Qt handles no
    // events meanwhile, but the window stays mapped as long as the connection is open.
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    return 0;
}

// The panel of the real program's X11 desktop, drawn ahead as after a dismissal. This process
// compares what the screen shows once the panel is mapped with what it shows after the panel's
// content is drawn again from scratch, and writes one line per case:
// "CASE paints P same S drawn D" (P: paints during the presentation, S: 1 when the screen was the
// same, D: the area drawn into the window while it was presented, in panels).
int drawPanelAheadOnX11() {
    static int argc = 1;
    static char name[] = "wendlo-overlay-ahead";
    static char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    auto platform = X11Platform::open({}, std::make_shared<SimulatedUserDefaults>());
    if (!platform) {
        // The parent's parser does not accept this line, so a missing display fails the test with
        // this text in its message.
        std::printf("no display\n");
        return 1;
    }
    auto screens = std::make_shared<QtScreens>();
    // Unlike the other role, the panel is made by the platform's own panel maker, which is what
    // the real program uses on X11.
    auto coordinator = std::make_shared<SwitcherOverlayCoordinator>(
        std::make_shared<NoThumbnailCaptureService>(), std::make_shared<testing::FakePreferencesProvider>(),
        screens, screens, qtOverlayPanelFactory(nullptr, {}, {}, platform->overlayPanelMaker()));
    auto& panel = dynamic_cast<QtOverlayPanel&>(coordinator->panel());
    auto& view = dynamic_cast<SwitcherOverlayView&>(panel.content());
    xcb_connection_t* toolkit = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    // A second connection, so that damage events and replies do not mix with the events Qt reads
    // from its own. A null name means the DISPLAY of the environment.
    xcb_connection_t* own = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(own)).data->root;

    // Every drawing into the panel's window, as the server reports it: the area drawn, in panels.
    xcb_damage_query_version_reply(own, xcb_damage_query_version(own, 1, 1), nullptr);
    // The server assigns event codes to extensions when it starts, so the code is the extension's
    // first event plus the offset.
    const std::uint8_t damageEvent =
        xcb_get_extension_data(own, &xcb_damage_id)->first_event + XCB_DAMAGE_NOTIFY;
    const xcb_damage_damage_t damage = xcb_generate_id(own);
    // Raw rectangles report each drawing as it happens, without merging areas that were already
    // damaged. Drawing the same place twice therefore counts twice, which the measure of area
    // relies on.
    xcb_damage_create(own, damage, xcb_window_t(panel.window().winId()),
                      XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb_flush(own);
    // Also resets the measure, since the events it counts are taken off the queue. Two full copies
    // of a 600 by 200 panel give 240000 / 120000 = 2.0.
    const auto panelsDrawn = [&] {
        // The server answers requests in order, so once this reply is here, the events of drawings
        // it has already processed are in the queue.
        std::free(xcb_get_input_focus_reply(own, xcb_get_input_focus(own), nullptr));
        double area = 0;
        while (xcb_generic_event_t* event = xcb_poll_for_event(own)) {
            if (event->response_type == damageEvent) {
                const auto* notify = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
                area += double(notify->area.width) * notify->area.height;
            }
            std::free(event);
        }
        const Rect frame = panel.onScreenFrame();
        return area / (frame.width() * frame.height());
    };

    // Counts the exposures of the panel's window that reach Qt.
    struct ExposureCounter final : QAbstractNativeEventFilter {
        xcb_window_t window = XCB_NONE;
        int exposures = 0;
        bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
            const auto* event = static_cast<const xcb_generic_event_t*>(message);
            if ((event->response_type & 0x7f) == XCB_EXPOSE &&
                reinterpret_cast<const xcb_expose_event_t*>(event)->window == window) {
                ++exposures;
            }
            // False passes the event on to Qt, which needs the exposure to copy the panel to the
            // window.
            return false;
        }
    } exposureCounter;
    exposureCounter.window = xcb_window_t(panel.window().winId());
    application.installNativeEventFilter(&exposureCounter);

    // Qt's requests so far have reached the server, after Qt has handled what it was sent.
    const auto settle = [&] {
        // Handling one event may post another, so several turns are made before the round trip.
        for (int turn = 0; turn < 5; ++turn) {
            QCoreApplication::processEvents();
        }
        std::free(xcb_get_input_focus_reply(toolkit, xcb_get_input_focus(toolkit), nullptr));
    };
    const auto mapState = [&] {
        auto* attributes = xcb_get_window_attributes_reply(
            own, xcb_get_window_attributes(own, xcb_window_t(panel.window().winId())), nullptr);
        const int state = attributes ? attributes->map_state : -1;
        // A failed request gives -1, which equals none of the X map states, so a wait on a state
        // goes on.
        std::free(attributes);
        return state;
    };
    const auto waitFor = [&](auto condition) {
        const QDeadlineTimer deadline(5000);
        while (!condition() && !deadline.hasExpired()) {
            // The conditions ask the X server over the other connection, whose answers do not wake
            // Qt's loop; the 20 ms limit makes sure they are asked again.
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        }
        return condition();
    };
    // The panel's rectangle on the screen, without its rounded corners.
    const auto screenPixels = [&] {
        const Rect frame = panel.onScreenFrame();
        const int inset = 12;
        // Read from the root, so this is what the screen shows and not the panel's own buffer.
        // Twelve rows are cut at the top and at the bottom, where the corners let the background
        // through: a frame 200 high gives 176 rows.
        auto* image = xcb_get_image_reply(
            own,
            xcb_get_image(own, XCB_IMAGE_FORMAT_Z_PIXMAP, root, std::int16_t(frame.minX()),
                          std::int16_t(frame.minY() + inset), std::uint16_t(frame.width()),
                          std::uint16_t(frame.height() - 2 * inset), ~0u),
            nullptr);
        // Stays empty if the image could not be read, which the caller counts as a difference.
        std::vector<std::uint8_t> pixels;
        if (image) {
            const std::uint8_t* data = xcb_get_image_data(image);
            pixels.assign(data, data + xcb_get_image_data_length(image));
        }
        std::free(image);
        return pixels;
    };
    // Presents `windows` and compares the screen with a drawing from scratch.
    const auto present = [&](const char* label, const std::vector<SwitchableWindow>& windows) {
        const int paintsBefore = view.paintCount();
        const int exposuresBefore = exposureCounter.exposures;
        // Throws away the drawing reported so far, so that the later call measures this
        // presentation alone.
        panelsDrawn();
        coordinator->presentSwitcher(shareSwitchableWindows(windows), 1);
        // Being viewable is not enough: the contents reach the window when Qt handles the
        // exposure, so a new one must have been counted too.
        waitFor([&] {
            return mapState() == XCB_MAP_STATE_VIEWABLE && exposureCounter.exposures > exposuresBefore;
        });
        settle();
        // The paints, the drawn area and the picture are taken before the forced repaint below,
        // which would otherwise add to the counts and replace what is being judged.
        const int paints = view.paintCount() - paintsBefore;
        const double drawn = panelsDrawn();
        const std::vector<std::uint8_t> shown = screenPixels();
        panel.content().repaint();
        settle();
        // Two failed reads would be equal, so an empty first picture is ruled out before the
        // comparison.
        std::printf("%s paints %d same %d drawn %.2f\n", label, paints,
                    int(!shown.empty() && shown == screenPixels()), drawn);
        std::fflush(stdout);
        coordinator->dismiss();
        // The next case must start from a hidden panel, or its wait for a viewable window would be
        // met by this one.
        waitFor([&] { return mapState() == XCB_MAP_STATE_UNMAPPED; });
    };
    const auto drawAhead = [&](const std::vector<SwitchableWindow>& windows) {
        coordinator->prepareSwitcherPresentation(shareSwitchableWindows(windows));
        // The view has to be painted while its window is still unmapped: drawing ahead must not
        // show the panel.
        waitFor([&] { return view.paintCount() > 0 && mapState() == XCB_MAP_STATE_UNMAPPED; });
        settle();
    };

    std::vector<SwitchableWindow> windows = {testing::makeWindow(1, 10, "Terminal", "zsh"),
                                             testing::makeWindow(2, 11, "Editor", "notes.txt"),
                                             testing::makeWindow(3, 12, "Browser", "Start Page")};
    drawAhead(windows);
    present("launch", windows);
    drawAhead(windows);
    present("again", windows);
    drawAhead(windows);
    // Changed after the drawing ahead, so what was prepared no longer matches what is presented.
    windows[2].windowTitle = "Release notes";
    present("changed", windows);
    // No drawing ahead is requested before this one. The windows are the same as in the case
    // before, so the need to paint comes from the missing preparation and not from new content.
    present("undrawn", windows);
    xcb_disconnect(own);
    return 0;
}

// Runs before the test main when this program was started to show the panel.
const bool panelProcess = [] {
    // Exiting here gives the child the role's result as its status and keeps it from running the
    // tests. The fixture sets these variables for its children and not for itself, so the test
    // process falls through.
    if (std::getenv("WENDLO_OVERLAY_PANEL_SHOW")) {
        std::exit(showOverlayPanel());
    }
    if (std::getenv("WENDLO_OVERLAY_PANEL_AHEAD")) {
        std::exit(drawPanelAheadOnX11());
    }
    return false;
}();

using Clock = std::chrono::steady_clock;

// A child started through the tests' shared starter; `stop` ends its process group and reaps it.
struct ChildProcess {
    pid_t pid = -1;
    int output = -1; // its standard output, when captured
    int input = -1;  // its standard input, when given

    // Closing the input first lets a child that waits for its end finish by itself. The members go
    // back to -1, so a second call does not close a descriptor number that may since belong to
    // something else.
    void stop() {
        if (input >= 0) {
            close(input);
            input = -1;
        }
        testing::stopAndReap(pid);
        pid = -1;
        if (output >= 0) {
            close(output);
            output = -1;
        }
    }
};

// Starts `arguments` with extra environment entries; its standard output and error are the test's
// own unless captured. Descriptors opened without O_CLOEXEC are inherited (Xvfb's -displayfd).
ChildProcess spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                   bool captureOutput, bool giveInput) {
    testing::ChildStart start;
    start.environment = environment;
    start.captureOutput = captureOutput;
    start.giveInput = giveInput;
    start.outputPath.clear();
    start.errorPath.clear();
    const testing::Child child = testing::startChild(arguments, start);
    // In the order of ChildProcess's fields: process, output, input.
    return {child.process, child.output, child.input};
}

// Reads one line from `descriptor` within the deadline.
std::optional<std::string> readLine(int descriptor, Clock::time_point deadline) {
    std::string line;
    while (Clock::now() < deadline) {
        pollfd entry{descriptor, POLLIN, 0};
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // At least one millisecond: with 0.4 ms left the cast gives 0, and poll would return at
        // once and spin until the deadline. A timeout or an interrupting signal leads back to the
        // deadline check.
        if (poll(&entry, 1, int(std::max<long>(1, remaining.count()))) <= 0) {
            continue;
        }
        char character = 0;
        // One byte at a time, so nothing after the newline is taken and the next call starts at
        // the next line. The end of the stream also lands here, and an unfinished line is then
        // dropped.
        if (read(descriptor, &character, 1) != 1) {
            return std::nullopt;
        }
        if (character == '\n') {
            return line;
        }
        line += character;
    }
    return std::nullopt;
}

// Its own Xvfb and openbox, stopped by process id; an xcb connection to ask the server.
class OverlayPanelOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        const auto xvfb = testing::findProgram("Xvfb");
        const auto openbox = testing::findProgram("openbox");
        if (!xvfb || !openbox) {
            GTEST_SKIP() << "Xvfb or openbox is not installed (scripts/install-dependencies installs them); "
                            "the overlay panel was not tried on a real X server";
        }
        int displayPipe[2];
        // Plain pipe() sets no close-on-exec flag, so the write end stays open in the server,
        // which is given its number as text.
        ASSERT_EQ(pipe(displayPipe), 0);
        // With -displayfd the server picks a free display number and writes it to the pipe once it
        // accepts connections, so parallel runs do not collide.
        server = spawn({*xvfb, "-displayfd", std::to_string(displayPipe[1]), "-nolisten", "tcp", "-screen",
                        "0", "1280x800x24"},
                       {}, false, false);
        // Closed here before reading: with this copy open, a server that died would not end the
        // stream and the read would last the full ten seconds.
        close(displayPipe[1]);
        const auto number = readLine(displayPipe[0], Clock::now() + std::chrono::seconds(10));
        close(displayPipe[0]);
        ASSERT_TRUE(number) << "Xvfb did not report its display";
        // The server writes the bare number, so 7 becomes ":7".
        display = ":" + *number;
        connection = xcb_connect(display.c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(connection));
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        // Property changes on the root wake waitFor(), as that is where the window manager
        // publishes the active window and the client list.
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);

        windowManager = spawn({*openbox, "--sm-disable"}, {"DISPLAY=" + display}, false, false);
        // A window manager sets this property when it has taken over the display. Windows mapped
        // before that would not be managed yet.
        ASSERT_TRUE(waitFor([&] { return rootWindowProperty("_NET_SUPPORTING_WM_CHECK") != 0; }))
            << "openbox did not start";
    }

    // gtest calls this after a skipped or failed SetUp too, so parts of it may never have started.
    // The server goes last, since the clients, the connection and the window manager depend on it.
    void TearDown() override {
        panelProcess.stop();
        clientProcess.stop();
        if (connection) {
            xcb_disconnect(connection);
        }
        windowManager.stop();
        server.stop();
    }

    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    std::vector<uint32_t> windowProperty(xcb_window_t window, const char* name) {
        // Reads at most 1024 values of 32 bits; a longer property is cut off there.
        auto* reply = xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
        std::vector<uint32_t> values;
        // A missing property has format 0 and gives an empty list, as do properties of 8 or 16
        // bits.
        if (reply && reply->format == 32) {
            const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            // The length is in bytes: 12 bytes are 3 values.
            values.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }

    uint32_t rootWindowProperty(const char* name) {
        const auto values = windowProperty(root, name);
        // Zero stands for a missing property as well as for a stored 0, such as no active window.
        return values.empty() ? 0 : values.front();
    }

    xcb_window_t inputFocus() {
        auto* reply = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
        // Besides a window this may be 0 for no focus or 1 for the pointer root, so callers that
        // need a real window must rule those out.
        const xcb_window_t focus = reply ? reply->focus : xcb_window_t(XCB_NONE);
        std::free(reply);
        return focus;
    }

    // Checks `condition` again after every event from the server, until the deadline.
    template <class Condition>
    bool waitFor(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        const auto deadline = Clock::now() + timeout;
        while (true) {
            // Tested before the deadline, so the condition is tried at least once even with a
            // timeout of zero.
            if (condition()) {
                return true;
            }
            if (Clock::now() >= deadline) {
                return false;
            }
            pollfd entry{xcb_get_file_descriptor(connection), POLLIN, 0};
            // A change of input focus sends no event to this connection, and xcb may already have
            // read an event while waiting for a reply. The 20 ms limit covers both.
            poll(&entry, 1, 20);
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                std::free(event);
            }
        }
    }

    // An ordinary client (xterm), which the window manager focuses when it maps it.
    void showActiveClient() {
        const auto xterm = testing::findProgram("xterm");
        if (!xterm) {
            // Skipping returns from this helper alone, so the test that called it must check
            // IsSkipped() before it goes on.
            GTEST_SKIP() << "xterm is not installed (scripts/install-dependencies installs it)";
        }
        // Running cat keeps the terminal open and quiet until the fixture stops it.
        clientProcess = spawn({*xterm, "-fa", "DejaVu Sans Mono", "-geometry", "80x24+50+50", "-e", "cat"},
                              {"DISPLAY=" + display}, false, false);
        ASSERT_TRUE(waitFor([&] {
            // Stored on each try, so when the wait succeeds client holds the window that met the
            // condition.
            client = rootWindowProperty("_NET_ACTIVE_WINDOW");
            return client != XCB_NONE && inputFocus() != XCB_NONE && inputFocus() != root &&
                   inputFocus() != xcb_window_t(XCB_INPUT_FOCUS_POINTER_ROOT);
        })) << "xterm did not become the active window";
        // Kept apart from client, because the window with the input focus need not be the one the
        // window manager calls active.
        focusBefore = inputFocus();
    }

    ChildProcess server;
    ChildProcess windowManager;
    // Inside the fixture and its tests this name hides the constant of the same name above.
    ChildProcess panelProcess;
    ChildProcess clientProcess;
    std::string display;
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_window_t client = XCB_NONE;
    xcb_window_t focusBefore = XCB_NONE;
};

TEST_F(OverlayPanelOnX11, ThePanelAppearsOverTheActiveWindowWithoutTakingFocus) {
    showActiveClient();
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    char self[4096] = {};
    // readlink writes no terminator; the zeroed buffer and the byte held back supply it.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    // The child is given an input so that it stays blocked, with the panel up, until TearDown
    // closes it.
    panelProcess = spawn({self}, {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "WENDLO_OVERLAY_PANEL_SHOW=1"},
                         true, true);
    const auto line = readLine(panelProcess.output, Clock::now() + std::chrono::seconds(20));
    ASSERT_TRUE(line) << "the panel process reported nothing";
    // rfind from position 0 can match just at the start, so this is a test for the prefix.
    ASSERT_EQ(line->rfind("shown ", 0), 0u) << *line;
    // The six characters of "shown " are skipped and the rest is the window id in decimal, valid
    // for the whole server and so usable on this connection.
    const auto panel = xcb_window_t(std::stoull(line->substr(6)));

    auto* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, panel), nullptr);
    ASSERT_NE(attributes, nullptr);
    EXPECT_EQ(attributes->map_state, XCB_MAP_STATE_VIEWABLE);
    // Override-redirect tells the window manager to leave the window alone; without it openbox
    // would manage the panel and might focus it.
    EXPECT_TRUE(attributes->override_redirect);
    std::free(attributes);

    EXPECT_EQ(rootWindowProperty("_NET_ACTIVE_WINDOW"), client);
    EXPECT_EQ(inputFocus(), focusBefore);
    for (uint32_t managed : windowProperty(root, "_NET_CLIENT_LIST")) {
        EXPECT_NE(managed, panel) << "the window manager took the panel in";
    }
}

// The panel drawn ahead is mapped as drawn; whatever differs from what was drawn ahead is drawn then.
// In every case the screen shows what drawing from scratch shows.
TEST_F(OverlayPanelOnX11, ThePanelDrawnAheadShowsWhatDrawingItNowWould) {
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    // No input is given, as this role ends by itself after its last case.
    panelProcess = spawn(
        {self}, {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "WENDLO_OVERLAY_PANEL_AHEAD=1"}, true, false);
    struct Case {
        int paints = -1;
        int same = -1;
        double drawn = -1;
    };
    std::map<std::string, Case> cases;
    // Ends when the child exits and its output closes. The 30 seconds apply to each line, not to
    // the whole run.
    while (const auto line = readLine(panelProcess.output, Clock::now() + std::chrono::seconds(30))) {
        char label[32] = {};
        Case result;
        // The width of 31 leaves room for the terminator. "launch paints 0 same 1 drawn 1.00"
        // fills the four fields; a line of another form stops the test.
        ASSERT_EQ(std::sscanf(line->c_str(), "%31s paints %d same %d drawn %lf", label, &result.paints,
                              &result.same, &result.drawn),
                  4)
            << *line;
        cases[label] = result;
    }
    // One entry per label, so a child that ended early shows up as a smaller map.
    ASSERT_EQ(cases.size(), 4u) << "the panel process stopped early";
    for (const char* label : {"launch", "again"}) {
        SCOPED_TRACE(label); // drawn ahead at launch, and after a dismissal
        EXPECT_EQ(cases[label].paints, 0) << "only mapped";
        EXPECT_EQ(cases[label].same, 1);
        // One full copy measures about 1.0 and two about 2.0, so the bound allows a single copy
        // and some small drawing but no second one.
        EXPECT_LT(cases[label].drawn, 1.5) << "copied to the window once, for the exposure";
    }
    // Painting is required here, and the picture must still match: a stale title would leave the
    // paint count at 0 or make the comparison fail.
    EXPECT_GT(cases["changed"].paints, 0) << "a title changed since it was drawn ahead";
    EXPECT_EQ(cases["changed"].same, 1);
    EXPECT_GT(cases["undrawn"].paints, 0) << "not drawn ahead: drawn at the presentation";
    EXPECT_EQ(cases["undrawn"].same, 1);
}

} // namespace
} // namespace wendlo

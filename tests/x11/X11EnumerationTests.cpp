/*
 * Checks the window enumeration and activation services against windows of real client processes
 * on the private X desktop. Each test starts its clients, waits until the window manager has taken
 * their windows, and then waits again until the platform's own model holds them. The services read
 * the platform, so listing before the second wait could miss windows the desktop already shows.
 * Windows are matched by X identifier, and a window's index follows the order of the --window
 * arguments that created it.
 */
#include "X11EngineTest.h"
#include "windows/AccessibilityWindowActivationService.h"
#include "windows/AccessibilityWindowEnumerationService.h"
#include "windows/MostRecentlyUsedWindowTracker.h"
#include "windows/SkyLightPrivateWindowFocusService.h"

#include <unistd.h>

namespace wendlo::testing {
namespace {

class X11EnumerationTest : public X11EngineTest {
protected:
    // The service is built anew for each call, so one listing takes over nothing the service
    // itself kept from the last. The process identifier handed in is the test program's own, not
    // that of a client.
    std::vector<SwitchableWindow> enumerate() {
        AccessibilityWindowEnumerationService enumeration(platform->windowServer, platform->accessibility,
                                                          platform->workspace, ProcessIdentifier(::getpid()),
                                                          platform->runLoop->clock());
        return enumeration.enumerateSwitchableWindows();
    }
};

TEST_F(X11EnumerationTest, ListsExactlyTheSwitchableWindowsOfRealClients) {
    const pid_t editor = desktop->startClient(
        {"--class",   "editor",      "Editor",    "--window", "--title",         "notes.txt",
         "--type",    "normal",      "--window",  "--title",  "todo.txt",        "--window",
         "--title",   "Preferences", "--type",    "dialog",   "--transient-for", "0",
         "--window",  "--title",     "Palette",   "--type",   "utility",         "--window",
         "--title",   "Panel",       "--type",    "dock",     "--geometry",      "1600x30+0+0",
         "--window",  "--title",     "Wallpaper", "--type",   "desktop",         "--window",
         "--title",   "Tip",         "--type",    "tooltip",  "--window",        "--title",
         "draft.txt", "--iconic"});
    // Started with --no-pid, yet the loop below expects this client's clientProcess to equal the
    // pid returned here, just as for the editor.
    const pid_t terminal =
        desktop->startClient({"--no-pid", "--window", "--title", "shell", "--class", "term", "Terminal"});
    ASSERT_GT(editor, 0);
    ASSERT_GT(terminal, 0);
    // The lambda runs only when the wait fails. It prints identifier, listed or unlisted, and
    // state for each window; a window without a state prints 0, the same as a withdrawn one.
    ASSERT_TRUE(desktop->waitUntilManaged(editor)) << [&] {
        std::string state;
        const auto clients = desktop->clientList();
        for (const xcb_window_t window : desktop->windowsOf(editor)) {
            state +=
                std::to_string(window) + ":" +
                (std::find(clients.begin(), clients.end(), window) != clients.end() ? "listed" : "unlisted") +
                ":" + std::to_string(desktop->managedState(window).value_or(0)) + " ";
        }
        return state;
    }();
    ASSERT_TRUE(desktop->waitUntilManaged(terminal));
    const auto editorWindows = desktop->windowsOf(editor);
    const auto terminalWindows = desktop->windowsOf(terminal);
    ASSERT_TRUE(waitForModel(editorWindows));
    ASSERT_TRUE(waitForModel(terminalWindows));
    // waitForModel accepts any state but withdrawn, so draft.txt may be in the model before it
    // counts as minimised. Without this wait its minimized check could fail now and then. The
    // client pointer is not null here, because the model was just seen to hold the window.
    ASSERT_TRUE(runUntil([&] { return platform->session->client(editorWindows[7])->isMinimized(); }));

    // Installed after the waits and right before the listing, because the last check expects the
    // summary to be the final enumeration text.
    auto log = std::make_shared<RecordingLogSink>();
    const ScopedLogSink scopedLog(log);
    const std::vector<SwitchableWindow> windows = enumerate();

    struct Expected {
        xcb_window_t window;
        pid_t process;
        std::string application;
        std::string title;
        bool minimized;
    };
    // The window manager decides the stacking among the on-screen ones; the minimised one comes last.
    const Expected expected[] = {{terminalWindows[0], terminal, "Terminal", "shell", false},
                                 {editorWindows[1], editor, "Editor", "todo.txt", false},
                                 {editorWindows[0], editor, "Editor", "notes.txt", false},
                                 {editorWindows[7], editor, "Editor", "draft.txt", true}};
    // Four entries, together with the four different identifiers found below, leave no room for an
    // unexpected window. The assertion also keeps back() off an empty list.
    ASSERT_EQ(windows.size(), std::size(expected));
    EXPECT_EQ(windows.back().windowIdentifier, editorWindows[7]);
    for (const Expected& wanted : expected) {
        SCOPED_TRACE(wanted.title);
        const auto found = std::find_if(windows.begin(), windows.end(), [&](const SwitchableWindow& window) {
            return window.windowIdentifier == wanted.window;
        });
        ASSERT_NE(found, windows.end());
        // The application of the window's class, with its process kept beside it.
        const X11Client* client = platform->session->client(wanted.window);
        ASSERT_TRUE(client);
        // The model keeps two identifiers: the service reports processIdentifier as the owner,
        // while the pid of the client program is in clientProcess.
        EXPECT_EQ(found->owningProcessIdentifier, client->processIdentifier);
        EXPECT_EQ(client->clientProcess, wanted.process);
        EXPECT_EQ(found->owningApplicationName, wanted.application);
        EXPECT_EQ(found->windowTitle, wanted.title);
        EXPECT_EQ(found->isMinimized, wanted.minimized);
        EXPECT_GT(found->screenFrame.width(), 0);
    }

    // Builds the whole expected log line, with the process identifier taken from the model and not
    // from the pid startClient returned.
    const auto skipped = [&](std::size_t index, const char* reason) {
        return "Skipped window " + std::to_string(editorWindows[index]) + " of process " +
               std::to_string(platform->session->client(editorWindows[index])->processIdentifier) + ": " +
               reason;
    };
    const std::vector<std::string> texts = log->texts(LogCategory::windowEnumeration);
    // The dialog and the utility window are turned down for their subrole, the dock and the
    // tooltip for their layer.
    for (const std::string& line :
         {skipped(2, "Accessibility subrole is not a standard window"),
          skipped(3, "Accessibility subrole is not a standard window"),
          skipped(4, "not on the standard window layer"), skipped(6, "not on the standard window layer")}) {
        EXPECT_NE(std::find(texts.begin(), texts.end(), line), texts.end()) << line;
    }
    // The desktop window is a desktop element: never listed at all.
    for (const std::string& line : texts) {
        EXPECT_EQ(line.find(std::to_string(editorWindows[5])), std::string::npos) << line;
    }
    // The editor's eight windows and the terminal's one make nine. The desktop window never
    // becomes an entry, which leaves 8, and the four skipped above leave 4.
    EXPECT_EQ(texts.back(), "Enumerated 4 switchable windows from 8 window list entries (4 skipped)");
}

TEST_F(X11EnumerationTest, ActivationBringsAChosenAndAMinimisedWindowToTheFront) {
    const pid_t client = desktop->startClient({"--window", "--title", "first", "--window", "--title",
                                               "second", "--window", "--title", "folded", "--iconic"});
    ASSERT_GT(client, 0);
    ASSERT_TRUE(desktop->waitUntilManaged(client));
    const auto windows = desktop->windowsOf(client);
    ASSERT_TRUE(waitForModel(windows));

    auto recency = std::make_shared<MostRecentlyUsedWindowTracker>(nullptr, platform->runLoop->clock());
    auto activation = std::make_shared<AccessibilityWindowActivationService>(
        recency, std::make_shared<SkyLightPrivateWindowFocusService>(platform->dynamicLoader),
        platform->accessibility, platform->workspace);
    // Lists again on every call, so the window handed to activation carries its present state. A
    // missing title records a failure but does not stop the test; the caller gets an empty window.
    const auto windowTitled = [&](const std::string& title) {
        for (const SwitchableWindow& window : enumerate()) {
            if (window.windowTitle == title) {
                return window;
            }
        }
        ADD_FAILURE() << "no window titled " << title;
        return SwitchableWindow{};
    };

    // The minimised window comes in the middle, so the last round takes the focus away from it
    // again. The index is the window's place in the client's arguments, not its place in this
    // list.
    for (const auto& [title, index] :
         {std::pair{"first", 0}, std::pair{"folded", 2}, std::pair{"second", 1}}) {
        SCOPED_TRACE(title);
        activation->activateWindow(windowTitled(title));
        EXPECT_TRUE(
            desktop->waitUntil([&] { return desktop->activeWindow() == windows[std::size_t(index)]; }));
        // 1 is NormalState in the ICCCM; for the folded window this shows that activation restored
        // it.
        EXPECT_EQ(desktop->managedState(windows[std::size_t(index)]), 1u);
        // The desktop and the platform's model learn of the change separately. The next round
        // lists through the platform, so the model has to catch up first.
        ASSERT_TRUE(
            runUntil([&] { return platform->session->activeWindow() == windows[std::size_t(index)]; }));
    }
    // Another window is active by now, and the restored one must still not be minimised.
    const SwitchableWindow folded = windowTitled("folded");
    EXPECT_FALSE(folded.isMinimized);
}

} // namespace
} // namespace wendlo::testing

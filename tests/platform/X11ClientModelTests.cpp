#include "platform/x11/X11ClientModel.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace wendlo::testing {
namespace {

// Two windows of Mail and one of the editor; the server answers what `alive` holds, as a client list
// read before a destruction can still name the destroyed window.
constexpr ProcessIdentifier mailApplication = 0x40000000;
constexpr ProcessIdentifier editorApplication = 0x40000001;
constexpr xcb_window_t inbox = 0x00400001;
constexpr xcb_window_t draft = 0x00400002;
constexpr xcb_window_t notes = 0x00600001;

struct Server {
    std::map<xcb_window_t, X11Client> alive{{inbox, windowOf(inbox, mailApplication, "Inbox")},
                                            {draft, windowOf(draft, mailApplication, "Draft")},
                                            {notes, windowOf(notes, editorApplication, "notes.txt")}};
    std::vector<xcb_window_t> reads;

    static X11Client windowOf(xcb_window_t window, ProcessIdentifier application, std::string title) {
        X11Client client;
        client.window = window;
        client.processIdentifier = application;
        client.title = std::move(title);
        client.properties.managedState = X11ManagedState::normal;
        return client;
    }
    X11ClientModel::ClientRead reader() {
        return [this](xcb_window_t window) -> std::optional<X11Client> {
            reads.push_back(window);
            const auto found = alive.find(window);
            return found == alive.end() ? std::nullopt : std::optional(found->second);
        };
    }
};

std::string describe(const X11SessionChange& change) {
    using Kind = X11SessionChange::Kind;
    const std::string window = std::to_string(change.window);
    switch (change.kind) {
    case Kind::clientAdded:
        return "added " + window;
    case Kind::clientWithdrawn:
        return "withdrawn " + window;
    case Kind::clientRemoved:
        return "removed " + window;
    case Kind::activeWindowChanged:
        return "active " + window + " after " + std::to_string(change.previousWindow);
    case Kind::minimizedChanged:
        return "minimized " + window;
    case Kind::titleChanged:
        return "title " + window;
    case Kind::stackingChanged:
        return "stacking";
    }
    return "?";
}

class X11ClientModelTest : public ::testing::Test {
protected:
    void list(std::vector<std::uint32_t> bottomToTop) { model.applyClientList(bottomToTop, server.reader()); }
    // The changes reported since the last call.
    std::vector<std::string> changes() { return std::exchange(changes_, {}); }
    std::vector<xcb_window_t> frontToBack() const {
        std::vector<xcb_window_t> windows;
        for (const X11Client* client : model.clientsFrontToBack()) {
            windows.push_back(client->window);
        }
        return windows;
    }

    Server server;
    X11ClientModel model;
    std::vector<std::string> changes_;
    Subscription subscription = model.observeChanges(
        [this](const X11SessionChange& change) { changes_.push_back(describe(change)); });
};

const std::string inboxId = std::to_string(inbox);
const std::string draftId = std::to_string(draft);
const std::string notesId = std::to_string(notes);

// Leaving the client list is no closing: the application keeps its window until it is destroyed.
TEST_F(X11ClientModelTest, AWindowLeavingTheListIsWithdrawnUntilItIsDestroyed) {
    list({inbox, notes});
    EXPECT_EQ(changes(), (std::vector<std::string>{"added " + inboxId, "added " + notesId, "stacking"}));

    list({notes});
    EXPECT_EQ(changes(), (std::vector<std::string>{"withdrawn " + inboxId, "stacking"}));
    EXPECT_EQ(model.client(inbox), nullptr) << "no longer a window to switch to";
    EXPECT_TRUE(model.applicationHasWindows(mailApplication));

    model.applyDestroyed(inbox);
    EXPECT_EQ(changes(), std::vector<std::string>{"removed " + inboxId});
    EXPECT_FALSE(model.applicationHasWindows(mailApplication));
    model.applyDestroyed(inbox);
    EXPECT_EQ(changes(), std::vector<std::string>{}) << "destroyed once";
}

TEST_F(X11ClientModelTest, AWithdrawnWindowListedAgainIsReadAnew) {
    list({inbox, notes});
    list({notes});
    server.alive[inbox].title = "Inbox (3)";
    changes();
    list({inbox, notes});
    EXPECT_EQ(changes(), (std::vector<std::string>{"added " + inboxId, "stacking"}));
    ASSERT_NE(model.client(inbox), nullptr);
    EXPECT_EQ(model.client(inbox)->title, "Inbox (3)");
}

// The destruction is taken at once; a client list read before it may still name the window, which is
// then not read back in, and an id the server hands to a new window is that window's.
TEST_F(X11ClientModelTest, ADestroyedWindowGoesAtOnceAndALateListDoesNotBringItBack) {
    list({inbox, draft, notes});
    changes();
    server.alive.erase(draft);
    model.applyDestroyed(draft);
    EXPECT_EQ(changes(), std::vector<std::string>{"removed " + draftId});
    EXPECT_EQ(frontToBack(), (std::vector<xcb_window_t>{notes, inbox}));

    server.reads.clear();
    list({inbox, draft, notes});
    EXPECT_EQ(server.reads, std::vector<xcb_window_t>{draft});
    EXPECT_EQ(changes(), std::vector<std::string>{"stacking"});
    EXPECT_EQ(model.client(draft), nullptr);

    server.alive[draft] = Server::windowOf(draft, editorApplication, "todo.txt");
    list({inbox, draft, notes});
    EXPECT_EQ(changes(), std::vector<std::string>{"added " + draftId});
    EXPECT_EQ(model.client(draft)->processIdentifier, editorApplication);
}

// An application's main window: the one it last had active, or the one last asked to become active,
// else its frontmost; forgotten when that window is withdrawn or destroyed.
TEST_F(X11ClientModelTest, TheMainWindowIsTheLastActiveOneWhileItLives) {
    list({draft, inbox, notes});
    EXPECT_EQ(model.mainWindowOf(mailApplication), inbox) << "the frontmost before any was active";
    model.applyActiveWindow(draft);
    model.applyActiveWindow(notes);
    EXPECT_EQ(model.mainWindowOf(mailApplication), draft);
    EXPECT_EQ(model.mainWindowOf(editorApplication), notes);
    model.noteActivationRequest(inbox);
    EXPECT_EQ(model.mainWindowOf(mailApplication), inbox);
    model.applyActiveWindow(draft);
    EXPECT_EQ(model.mainWindowOf(mailApplication), draft);

    list({draft, inbox, notes});
    list({inbox, notes});
    EXPECT_EQ(model.mainWindowOf(mailApplication), inbox) << "Draft withdrawn";
    list({draft, inbox, notes});
    EXPECT_EQ(model.mainWindowOf(mailApplication), inbox) << "listed again, Draft is no longer remembered";
    model.applyActiveWindow(draft);
    model.applyDestroyed(draft);
    EXPECT_EQ(model.mainWindowOf(mailApplication), inbox);
    model.applyDestroyed(inbox);
    EXPECT_EQ(model.mainWindowOf(mailApplication), std::nullopt);
}

// The active window carries what was active before it; a change to the same window is none.
TEST_F(X11ClientModelTest, AnActiveWindowChangeNamesTheWindowBefore) {
    list({inbox, notes});
    changes();
    model.applyActiveWindow(inbox);
    model.applyActiveWindow(inbox);
    model.applyActiveWindow(notes);
    EXPECT_EQ(changes(), (std::vector<std::string>{"active " + inboxId + " after 0",
                                                   "active " + notesId + " after " + inboxId}));
}

// A property change is reported as what it changes of the window, and nothing when it changes none
// of that; a window that is not listed is not changed at all.
TEST_F(X11ClientModelTest, AClientUpdateReportsItsMinimisingAndItsTitle) {
    list({inbox, notes});
    changes();
    const std::uint64_t generation = model.generation();
    model.updateClient(inbox, [](X11Client& client) { client.opacity = 0.5; });
    EXPECT_EQ(changes(), std::vector<std::string>{});
    EXPECT_GT(model.generation(), generation) << "what readers cache changed";
    model.updateClient(inbox, [](X11Client& client) {
        client.properties.managedState = X11ManagedState::iconic;
        client.title = "Inbox (1)";
    });
    EXPECT_EQ(changes(), (std::vector<std::string>{"minimized " + inboxId, "title " + inboxId}));
    bool called = false;
    model.updateClient(draft, [&](X11Client&) { called = true; });
    EXPECT_FALSE(called);
}

} // namespace
} // namespace wendlo::testing

/*
 * Checks the settings pane lookups and the steps taken to open the settings window. The pane table
 * supplies both the expected names and the panes that are opened. The OpenSettingsWindow fixture
 * wires a simulated application to the session's desktop and records each posted notification with
 * the number of application calls made so far. From those counts and the call list the tests prove
 * the order: post, activate, send the action.
 */
#include "platform/simulated/SimulatedSharedApplication.h"
#include "settings/SettingsNavigation.h"
#include "support/SimulatedSession.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wendlo::testing {
namespace {

struct PaneCase {
    SettingsPane pane;
    const char* rawValue;
    const char* title;
    const char* symbol;
};

const PaneCase paneCases[] = {
    {SettingsPane::general, "general", "General", "gearshape"},
    {SettingsPane::shortcuts, "shortcuts", "Shortcuts", "keyboard"},
    {SettingsPane::about, "about", "About", "info.circle"},
};

TEST(SettingsPane, NamesEachPaneAndFindsItByItsRawValueOnly) {
    for (const PaneCase& row : paneCases) {
        SCOPED_TRACE(row.rawValue);
        EXPECT_EQ(rawValue(row.pane), row.rawValue);
        EXPECT_EQ(paneTitle(row.pane), row.title);
        EXPECT_EQ(paneSymbol(row.pane), row.symbol);
        EXPECT_EQ(settingsPaneFromRawValue(row.rawValue), row.pane);
        // Titles differ from raw values in case, "General" against "general", so this proves that
        // the lookup is case-sensitive.
        EXPECT_EQ(settingsPaneFromRawValue(row.title), std::nullopt);
    }
    EXPECT_EQ(settingsPaneFromRawValue(""), std::nullopt);
    EXPECT_EQ(settingsPaneFromRawValue("privacy"), std::nullopt);
}

SimulatedApplication applicationWithProcess(ProcessIdentifier processIdentifier) {
    SimulatedApplication application;
    application.processIdentifier = processIdentifier;
    return application;
}

class OpenSettingsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        session.desktop->addApplication(applicationWithProcess(ownProcess));
        // Process 200 gives the later frontmost checks another application to tell apart from
        // ownProcess, which is 100.
        session.desktop->launchApplication(applicationWithProcess(200));
        session.desktop->setCurrentProcessIdentifier(ownProcess);
        observation =
            session.defaultCenter->addObserver(openSettingsPaneNotification, [this](const Notification& n) {
                // A null pointer means the key is absent; "<missing>" then shows up in the
                // comparison instead of a crash.
                const std::string* pane = n.userInfoValue<std::string>(settingsPaneUserInfoKey);
                posted.push_back({pane ? *pane : "<missing>", n.userInfo.size(), application.calls().size()});
            });
    }

    struct Posting {
        std::string pane;
        std::size_t userInfoCount;
        std::size_t applicationCallsBefore;
        friend bool operator==(const Posting&, const Posting&) = default;
    };

    using Call = SimulatedSharedApplication::Call;
    static constexpr ProcessIdentifier ownProcess = 100;
    SimulatedSession session;
    // Built from session.desktop, so it must stay declared after session.
    SimulatedSharedApplication application{session.desktop};
    NotificationObservationToken observation;
    std::vector<Posting> posted;
};

TEST_F(OpenSettingsWindow, PostsThePaneThenActivatesThenSendsTheAction) {
    int shown = 0;
    application.setActionHandler("showSettingsWindow:", [&] { ++shown; });

    for (const PaneCase& row : paneCases) {
        openSettingsWindow(row.pane, *session.defaultCenter, application);
    }

    // Each opening adds two application calls, so the counts before the three posts are 0, 2 and
    // 4. A post made after activation would read 1, 3 and 5.
    EXPECT_EQ(posted, (std::vector<Posting>{{"general", 1, 0}, {"shortcuts", 1, 2}, {"about", 1, 4}}));
    const Call activation{Call::Kind::activateIgnoringOtherApplications, "", false};
    // The last field tells whether the action was handled; it is true here because a handler is
    // set, and false in the test without one.
    const Call action{Call::Kind::sendAction, "showSettingsWindow:", true};
    EXPECT_EQ(application.calls(),
              (std::vector<Call>{activation, action, activation, action, activation, action}));
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(session.desktop->frontmostProcessIdentifier(), ownProcess);
    EXPECT_TRUE(session.log->records().empty());
}

TEST_F(OpenSettingsWindow, AnUnhandledActionIsLoggedAfterPostingAndActivatingAllTheSame) {
    openSettingsWindow(SettingsPane::about, *session.defaultCenter, application);

    EXPECT_EQ(posted, (std::vector<Posting>{{"about", 1, 0}}));
    EXPECT_EQ(application.calls(),
              (std::vector<Call>{{Call::Kind::activateIgnoringOtherApplications, "", false},
                                 {Call::Kind::sendAction, "showSettingsWindow:", false}}));
    EXPECT_EQ(session.desktop->frontmostProcessIdentifier(), ownProcess);
    EXPECT_EQ(session.log->records(),
              (std::vector<LogRecord>{{LogCategory::preferences, LogLevel::error,
                                       "showSettingsWindow: action was not handled"}}));
}

} // namespace
} // namespace wendlo::testing

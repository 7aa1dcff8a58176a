#include "X11ApplicationEngine.h"
#include "app/shell/MenuActions.h"
#include "support/RunQtUntil.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace wendlo::testing {
namespace {

// A folder put first on PATH for one test, holding a stand-in `xdg-open` (or none at all).
class StandInPath {
public:
    StandInPath() {
        char pattern[] = "/tmp/wendlo-path-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        const char* path = std::getenv("PATH");
        saved_ = path ? path : "";
        // Only the folder: no system xdg-open can answer instead of the stand-in.
        ::setenv("PATH", folder_.c_str(), 1);
    }
    ~StandInPath() {
        ::setenv("PATH", saved_.c_str(), 1);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    // An xdg-open that writes its argument to `recorded()` and exits with `status`.
    void installXdgOpen(int status) const {
        const std::filesystem::path script = folder_ / "xdg-open";
        // Shell built-ins only: PATH holds nothing else.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << recorded().string() << "'\nexit "
                              << status << "\n";
        ::chmod(script.c_str(), 0755);
    }
    std::filesystem::path recorded() const { return folder_ / "opened-url"; }
    std::string recordedText() const {
        std::ifstream file(recorded());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

private:
    std::filesystem::path folder_;
    std::string saved_;
};

class X11DiagnosticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string whyNot;
        desktop_ = X11TestDesktop::start(whyNot, X11TestDesktop::WindowManagerKeys::stock);
        if (!desktop_) {
            GTEST_SKIP() << "X11 tests need a private X server: " << whyNot;
        }
        engine_ = std::make_unique<X11ApplicationEngine>(*desktop_);
        ASSERT_TRUE(engine_->platform);
    }

    // "Report a Bug…" as the tray menu runs it; answers the report shown to copy, if any.
    std::optional<std::string> reportBug(const std::function<bool()>& done) {
        std::optional<std::string> shown;
        MenuActionHandlers handlers;
        handlers.showBugReport = [&shown](const std::string& report) { shown = report; };
        performMenuAction(MenuAction::reportBug, *engine_->delegate, handlers);
        EXPECT_TRUE(runQtUntil([&] { return shown.has_value() || done(); }, 5000));
        return shown;
    }

    std::unique_ptr<X11TestDesktop> desktop_;
    std::unique_ptr<X11ApplicationEngine> engine_;
};

TEST_F(X11DiagnosticsTest, ReportABugHandsTheMailLinkToXdgOpen) {
    StandInPath path;
    path.installXdgOpen(0);
    const auto shown = reportBug([&] { return !path.recordedText().empty(); });
    EXPECT_FALSE(shown);
    EXPECT_EQ(path.recordedText(), engine_->delegate->bugReportComposer()->bugReportMailURL());
    EXPECT_EQ(engine_->log->count("no mail program took the bug report link"), 0u);
}

// xdg-open exits non-zero when no application handles mailto:, and is missing on some systems: both
// times the person is shown the report to send by hand, and the log says so.
TEST_F(X11DiagnosticsTest, WithoutAMailProgramTheReportIsShownToCopy) {
    for (const bool installed : {true, false}) {
        StandInPath path;
        if (installed) {
            path.installXdgOpen(3);
        }
        engine_->log->clear();
        const auto shown = reportBug([] { return false; });
        ASSERT_TRUE(shown) << (installed ? "xdg-open failed" : "no xdg-open");
        EXPECT_EQ(*shown, engine_->delegate->bugReportComposer()->bugReportText());
        EXPECT_TRUE(shown->starts_with("To: ")) << *shown;
        EXPECT_NE(shown->find("Subject: Wendlo bug report\n\nDescribe what happened"), std::string::npos);
        EXPECT_TRUE(
            engine_->log->contains(LogCategory::diagnostics, LogLevel::error,
                                   "no mail program took the bug report link; showing the report to copy"));
    }
}

// The report names this desktop in its own terms: the system, the window manager, the X server, Qt,
// the shortcuts openbox keeps, and whether previews can be made.
TEST_F(X11DiagnosticsTest, TheEnvironmentReportNamesTheX11Desktop) {
    const std::string report = engine_->delegate->bugReportComposer()->environmentReport();
    std::vector<std::string> lines;
    std::istringstream stream(report);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 11u) << report;
    EXPECT_EQ(lines[0], "Environment (no personal information):");
    EXPECT_TRUE(lines[2].starts_with("OS:       ")) << lines[2];
    EXPECT_NE(lines[2].find("(kernel "), std::string::npos) << lines[2];
    EXPECT_TRUE(lines[3].starts_with("Hardware: ")) << lines[3];
    EXPECT_TRUE(lines[4].starts_with("Windows and shortcuts: ")) << lines[4];
    EXPECT_TRUE(lines[5].starts_with("Live previews: ")) << lines[5];
    EXPECT_EQ(lines[6], "WM:       Openbox");
    EXPECT_TRUE(lines[7].starts_with("X server: The X.Org Foundation 1.")) << lines[7];
    EXPECT_EQ(lines[8], std::string("Qt:       ") + qVersion());
    EXPECT_EQ(lines[9], "Keys:     Alt+Tab, Alt+Shift+Tab, Alt+Space held by Openbox");
    EXPECT_EQ(lines[10], "Previews: Composite and RENDER present");
}

} // namespace
} // namespace wendlo::testing

namespace wendlo::testing {
namespace {

// On X11 the tray's "Shortcut Settings…" (the Mac's "Open Accessibility Settings…") has something
// real behind it: Wendlo's own Shortcuts pane, where the held shortcuts and their recipe are.
TEST_F(X11DiagnosticsTest, ThePermissionButtonsOpenTheShortcutsPane) {
    performMenuAction(MenuAction::openAccessibilitySettings, *engine_->delegate, {});
    SettingsWindowController& settings = *engine_->delegate->settingsWindowController();
    ASSERT_TRUE(runQtUntil([&] { return settings.isWindowVisible(); }, 5000));
    EXPECT_EQ(settings.window()->selectedPane(), SettingsPane::shortcuts);
    EXPECT_TRUE(engine_->log->contains(LogCategory::permission, LogLevel::info,
                                       "opening the settings for accessibility"));
}

} // namespace
} // namespace wendlo::testing

#pragma once

#include "KeyboardTestClient.h"
#include "X11TestDesktop.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace wendlo::testing {

// The program as a person runs it (`wendlo` on the display) on a private desktop, with fresh runtime
// and configuration folders of its own (the menu-bar icon hidden: the desktop has no system tray, and
// no settings window opens for want of one). Stopped at the end, after it is let go on if it was
// stopped with SIGSTOP; its folders are removed.
class RunningWendlo {
public:
    static constexpr std::uint16_t altMask = XCB_MOD_MASK_1; // Alt on the test server's keyboard

    explicit RunningWendlo(X11TestDesktop& desktop) : desktop_(desktop) {
        char folderTemplate[] = "/tmp/wendlo-running-XXXXXX";
        if (!::mkdtemp(folderTemplate)) {
            return;
        }
        folder_ = folderTemplate;
        std::filesystem::create_directories(folder_ / "runtime");
        std::filesystem::permissions(folder_ / "runtime", std::filesystem::perms::owner_all);
        std::filesystem::create_directories(folder_ / "config");
        // {"menuBarIconVisible":false}
        std::ofstream(folder_ / "config" / "tech.quillon.wendlo.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>tech.quillon.wendlo.preferences</key>"
               "<data>eyJtZW51QmFySWNvblZpc2libGUiOmZhbHNlfQ==</data></dict></plist>\n";
        process_ = desktop_.startProgram(WENDLO_PROGRAM, {},
                                         {"XDG_RUNTIME_DIR=" + (folder_ / "runtime").string(),
                                          "XDG_CONFIG_HOME=" + (folder_ / "config").string(),
                                          "QT_QPA_PLATFORM=xcb"},
                                         (folder_ / "wendlo.log").string());
    }
    ~RunningWendlo() {
        if (process_ > 0) {
            ::kill(process_, SIGCONT);
            desktop_.stopClient(process_);
        }
        if (!folder_.empty()) {
            std::filesystem::remove_all(folder_);
        }
    }
    RunningWendlo(const RunningWendlo&) = delete;
    RunningWendlo& operator=(const RunningWendlo&) = delete;

    pid_t process() const { return process_; }
    // Waits until the program has grabbed its Alt+Tab (seen through `keys`, which tries to grab it).
    // Probed only once the program has made its grabs: the probe holds Alt+Tab for a moment, and a
    // grab of the program's at that moment would be refused.
    bool waitUntilItTakesAltTab(KeyboardTestClient& keys) {
        if (process_ <= 0) {
            return false;
        }
        desktop_.waitUntil([&] { return logContains("launch complete"); });
        return desktop_.waitUntil([&] { return keys.isGrabbedElsewhere("TAB", altMask); });
    }
    bool logContains(const std::string& text) const {
        std::ifstream log(folder_ / "wendlo.log");
        const std::string content{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
        return content.find(text) != std::string::npos;
    }
    bool stop() { return ::kill(process_, SIGSTOP) == 0; }
    bool goOn() { return ::kill(process_, SIGCONT) == 0; }

private:
    X11TestDesktop& desktop_;
    std::filesystem::path folder_;
    pid_t process_ = -1;
};

} // namespace wendlo::testing

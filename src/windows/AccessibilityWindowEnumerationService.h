#pragma once

#include "platform/Accessibility.h"
#include "platform/Logging.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"
#include "switcher/SwitcherCore.h"
#include "windows/WindowCorrelation.h"

#include <memory>
#include <unordered_set>
#include <vector>

namespace wendlo {

// Lists the windows the user can switch to right now, in window-list order: the on-screen list, then
// the windows only the complete list holds (minimised ones), each paired with its Accessibility window.
// Reads everything afresh on every call and keeps nothing. Main thread only; an unresponsive
// application costs at most the 0.25-second messaging timeout of its "AXWindows" read and loses all
// its windows for that call. Never fails: every failure yields fewer windows and a log line.
class AccessibilityWindowEnumerationService final : public WindowEnumerationService {
public:
    static constexpr double frameMatchingTolerance = 2.0;
    static constexpr double minimumWindowSideLength = 40.0;

    AccessibilityWindowEnumerationService(std::shared_ptr<const WindowServer> windowServer,
                                          std::shared_ptr<const Accessibility> accessibility,
                                          std::shared_ptr<const Workspace> workspace,
                                          ProcessIdentifier currentProcessIdentifier);

    std::vector<SwitchableWindow> enumerateSwitchableWindows() override;

    ProcessIdentifier currentProcessIdentifier() const { return currentProcessIdentifier_; }

private:
    using Correlation = WindowCorrelation<AccessibilityWindowElement>;
    using Snapshot = Correlation::Snapshot;

    // The windows read so far: those of the on-screen list sorted (one block, no node per window),
    // and the few that only the complete list gives.
    struct ListedWindows {
        std::vector<WindowIdentifier> onScreen;
        std::unordered_set<WindowIdentifier> offScreen;
        bool contains(WindowIdentifier window) const;
    };
    std::vector<CoreGraphicsWindowListEntry> windowListEntries() const;
    // Appends the entries of one window list. A window of the complete list that was listed already
    // is passed over without being read again.
    void appendWindowListEntries(std::uint32_t options, bool onScreen,
                                 std::vector<CoreGraphicsWindowListEntry>& entries,
                                 ListedWindows& listed) const;
    std::vector<Snapshot> accessibilitySnapshots(ProcessIdentifier processIdentifier) const;
    Snapshot snapshotOf(AccessibilityWindowElement element) const;
    // Takes the titles and elements of the correlated windows rather than copying them.
    std::vector<SwitchableWindow> makeSwitchableWindows(
        std::vector<CorrelatedWindow<AccessibilityWindowElement>>&& correlatedWindows) const;
    std::string applicationName(const CoreGraphicsWindowListEntry& entry) const;

    std::shared_ptr<const WindowServer> windowServer_;
    std::shared_ptr<const Accessibility> accessibility_;
    std::shared_ptr<const Workspace> workspace_;
    ProcessIdentifier currentProcessIdentifier_;
    Correlation windowCorrelation_;
    Logger log_{LogCategory::windowEnumeration};
};

} // namespace wendlo

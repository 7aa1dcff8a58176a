#pragma once

#include "platform/Accessibility.h"
#include "platform/Logging.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"
#include "switcher/SwitcherCore.h"
#include "windows/WindowCorrelation.h"

#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace wendlo {

// Lists the windows the user can switch to right now, in window-list order: the on-screen list, then
// the windows only the complete list holds (minimised ones), each paired with its Accessibility window.
// Reads the system afresh on every call. Main thread only, and called inside the event tap's callback
// when a session begins, so its time is bounded:
// - an application that does not answer costs the 0.25-second messaging timeout of one read and loses
//   all its windows; it is then remembered, and its reads are skipped (its windows are not listed)
//   until `unresponsiveProcessCoolDown` has passed, when it is tried once more;
// - once `accessibilityTimeBudget` seconds have gone, no further process is read in that call (the
//   read under way may add one messaging timeout), which keeps a call well under the tap's time-out.
// Never fails: every failure yields fewer windows and a log line.
class AccessibilityWindowEnumerationService final : public WindowEnumerationService {
public:
    static constexpr double frameMatchingTolerance = 2.0;
    static constexpr double minimumWindowSideLength = 40.0;
    static constexpr double accessibilityTimeBudget = 0.5;
    static constexpr double unresponsiveProcessCoolDown = 30.0;

    AccessibilityWindowEnumerationService(std::shared_ptr<const WindowServer> windowServer,
                                          std::shared_ptr<const Accessibility> accessibility,
                                          std::shared_ptr<const Workspace> workspace,
                                          ProcessIdentifier currentProcessIdentifier,
                                          Clock currentDateProvider);

    std::vector<SwitchableWindow> enumerateSwitchableWindows() override;

    ProcessIdentifier currentProcessIdentifier() const { return currentProcessIdentifier_; }

private:
    using Correlation = WindowCorrelation<AccessibilityWindowElement>;
    using Snapshot = Correlation::Snapshot;

    // The windows read so far: those of the on-screen list sorted (one block, no node per window),
    // and the few that only the complete list gives. The complete list holds the on-screen windows
    // in the same order and may hand out the same dictionaries again (they are immutable), so the
    // on-screen list's dictionaries are kept in order with whether each was well formed, and one met
    // again in that order is not read again.
    struct ListedWindows {
        std::vector<WindowIdentifier> onScreen;
        std::unordered_set<WindowIdentifier> offScreen;
        std::vector<std::pair<const CFDictionary*, bool>> onScreenDictionaries;
        std::size_t nextOnScreenDictionary = 0;
        bool contains(WindowIdentifier window) const;
    };
    std::vector<CoreGraphicsWindowListEntry> windowListEntries() const;
    // For a window list that is no array of dictionaries.
    void logUnusableList(std::uint32_t options) const;
    // Append the entries of the on-screen list, then those of the complete list that the on-screen
    // list did not give (a window is not listed twice). A malformed dictionary is skipped with its log
    // line whichever list it is in.
    void appendOnScreenListEntries(const CFArray& dictionaries,
                                   std::vector<CoreGraphicsWindowListEntry>& entries,
                                   ListedWindows& listed) const;
    void appendCompleteListEntries(const CFArray& dictionaries,
                                   std::vector<CoreGraphicsWindowListEntry>& entries,
                                   ListedWindows& listed) const;
    // Reads the dictionary into a new entry at the end, and answers whether it held one (a malformed
    // one is logged and leaves no entry).
    bool appendWindowListEntry(const CFValue& dictionary,
                               std::vector<CoreGraphicsWindowListEntry>& entries) const;
    void logMalformedEntry() const;
    // Nothing when the process did not answer in time.
    std::optional<std::vector<Snapshot>> accessibilitySnapshots(ProcessIdentifier processIdentifier) const;
    std::optional<Snapshot> snapshotOf(AccessibilityWindowElement element) const;
    Correlation::SnapshotsByProcess
    readAccessibilityWindows(const std::vector<CoreGraphicsWindowListEntry>& entries);
    // Whether the process's reads are to be skipped now.
    bool isKnownUnresponsive(ProcessIdentifier processIdentifier, Date now) const;
    void rememberUnresponsive(ProcessIdentifier processIdentifier, Date now);
    std::string applicationName(const CoreGraphicsWindowListEntry& entry) const;

    std::shared_ptr<const WindowServer> windowServer_;
    std::shared_ptr<const Accessibility> accessibility_;
    std::shared_ptr<const Workspace> workspace_;
    ProcessIdentifier currentProcessIdentifier_;
    Clock currentDateProvider_;
    Correlation windowCorrelation_;
    // Processes that timed out, with the date from which they are read again.
    std::unordered_map<ProcessIdentifier, Date> unresponsiveProcessRetryDates_;
    Logger log_{LogCategory::windowEnumeration};
};

} // namespace wendlo

/*
 * Builds the list of windows a person can switch to by joining the window server's list with what
 * each application reports through Accessibility. windowListEntries merges the on-screen and the
 * complete list into one set of entries, readAccessibilityWindows asks the owning processes for
 * their windows within a time budget, and the correlation pairs the two, so that
 * enumerateSwitchableWindows can fill one SwitchableWindow per pair. A process that stops
 * answering is remembered with a retry date and skipped until then; these dates outlive the call,
 * so one enumeration affects the next.
 */
#include "windows/AccessibilityWindowEnumerationService.h"

#include "platform/FlatHashMap.h"
#include "windows/WindowListDictionary.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace wendlo {

namespace {

constexpr std::uint32_t onScreenListOptions =
    WindowListOption::onScreenOnly | WindowListOption::excludeDesktopElements;
constexpr std::uint32_t completeListOptions =
    WindowListOption::all | WindowListOption::excludeDesktopElements;

// The array's elements when it is an array of dictionaries, the form the window list must have.
const CFArray* arrayOfDictionaries(const CFValue& value) {
    // One element that is no dictionary makes the whole list unusable, so the dictionary addresses
    // compared later are never null. An empty array is still returned as valid.
    const CFArray* array = value.arrayValue();
    if (!array) {
        return nullptr;
    }
    for (const CFValue& element : *array) {
        if (!element.dictionaryValue()) {
            return nullptr;
        }
    }
    return array;
}

// A read that failed with `cannotComplete` after waiting: the application did not answer in time (a
// refusal that costs no time is an ordinary unreadable attribute).
bool timedOut(const AttributeValueResult& result, Date start, Date end) {
    // Half the messaging timeout is the dividing line: an error that comes back at once stays
    // below it, while one that used up the wait reaches it even if the clock shows slightly less
    // than the full timeout.
    return result.error == AXError::cannotComplete &&
           end.secondsSince(start) >= accessibilityMessagingTimeout / 2;
}

// Shared with the answer rather than copied out of it.
std::optional<CFString> stringValue(const AttributeValueResult& result) {
    if (result.error != AXError::success || !result.value) {
        return std::nullopt;
    }
    const CFString* text = result.value->stringValue();
    return text ? std::optional(*text) : std::nullopt;
}

// Viewed where the answer holds it: a known subrole is then never copied.
std::optional<AccessibilitySubrole> subroleValue(const AttributeValueResult& result) {
    // `name` points into `result`, which need only live for this call: AccessibilitySubrole keeps
    // a view of its own constant for a known name and copies any other.
    const CFString* name =
        result.error == AXError::success && result.value ? result.value->stringValue() : nullptr;
    return name ? std::optional<AccessibilitySubrole>(std::string_view(*name)) : std::nullopt;
}

std::optional<bool> booleanValue(const AttributeValueResult& result) {
    // An unread flag stays nullopt rather than becoming false, which keeps "not minimised" apart
    // from "not known".
    const bool* flag =
        result.error == AXError::success && result.value ? result.value->booleanValue() : nullptr;
    return flag ? std::optional<bool>(*flag) : std::nullopt;
}

} // namespace

AccessibilityWindowEnumerationService::AccessibilityWindowEnumerationService(
    std::shared_ptr<const WindowServer> windowServer, std::shared_ptr<const Accessibility> accessibility,
    std::shared_ptr<const Workspace> workspace, ProcessIdentifier currentProcessIdentifier,
    Clock currentDateProvider)
    : windowServer_(std::move(windowServer)), accessibility_(std::move(accessibility)),
      workspace_(std::move(workspace)), currentProcessIdentifier_(currentProcessIdentifier),
      currentDateProvider_(std::move(currentDateProvider)),
      windowCorrelation_(currentProcessIdentifier, frameMatchingTolerance, minimumWindowSideLength) {}

std::vector<SwitchableWindow> AccessibilityWindowEnumerationService::enumerateSwitchableWindows() {
    std::vector<CoreGraphicsWindowListEntry> entries = windowListEntries();
    if (entries.empty()) {
        log_.error("CoreGraphics window list is empty; returning no switchable windows");
        return {};
    }
    Correlation::SnapshotsByProcess snapshotsByProcess = readAccessibilityWindows(entries);
    // Each window is built in place from its entry and snapshot as the correlation pairs them.
    std::vector<SwitchableWindow> windows;
    windows.reserve(entries.size());
    FlatHashMap<ProcessIdentifier, std::string> namesByProcess;
    long skipped = 0;
    windowCorrelation_.judgeEach(
        entries, snapshotsByProcess,
        [&](CoreGraphicsWindowListEntry& entry, Snapshot&& snapshot, bool isMinimized) {
            // The name is worked out once per process, not once per window. The pointer is used up
            // within this call, before a later insertion into the map could move what it points
            // to.
            const std::string* name = namesByProcess.find(entry.owningProcessIdentifier);
            if (!name) {
                name = &(namesByProcess[entry.owningProcessIdentifier] = applicationName(entry));
            }
            SwitchableWindow& window = windows.emplace_back();
            window.windowIdentifier = entry.windowIdentifier;
            window.owningProcessIdentifier = entry.owningProcessIdentifier;
            window.owningApplicationName = *name;
            window.accessibilityElement = std::move(snapshot.elementHandle);
            window.isMinimized = isMinimized;
            window.screenFrame = entry.bounds;
            // Must stay last: it gives away the entry and what is left of the snapshot, and the
            // fields above are read from them.
            window.windowTitle = Correlation::resolvedTitle(std::move(entry), std::move(snapshot));
        },
        [&](const CoreGraphicsWindowListEntry& entry, WindowExclusionReason reason) {
            ++skipped;
            log_.debug("Skipped window %u of process %d: %{public}s", entry.windowIdentifier,
                       entry.owningProcessIdentifier, description(reason));
        });
    log_.debug("Enumerated %ld switchable windows from %ld window list entries (%ld skipped)",
               static_cast<long>(windows.size()), static_cast<long>(entries.size()), skipped);
    return windows;
}

// Processes in window-list order, so that the front applications are read first when time runs out.
AccessibilityWindowEnumerationService::Correlation::SnapshotsByProcess
AccessibilityWindowEnumerationService::readAccessibilityWindows(
    const std::vector<CoreGraphicsWindowListEntry>& entries) {
    const Date start = currentDateProvider_();
    Correlation::SnapshotsByProcess snapshotsByProcess;
    // Seeded with this program's own process, so the insert below fails for it and it is not asked
    // about its own windows. The set also limits each process to one read, however many windows it
    // has in the list.
    std::unordered_set<ProcessIdentifier> listedProcesses{currentProcessIdentifier_};
    long unreadForTime = 0;
    for (const CoreGraphicsWindowListEntry& entry : entries) {
        const ProcessIdentifier process = entry.owningProcessIdentifier;
        if (!listedProcesses.insert(process).second) {
            continue;
        }
        const Date now = currentDateProvider_();
        if (isKnownUnresponsive(process, now)) {
            continue;
        }
        // The budget is checked between processes, not within one, so a read begun just before the
        // limit runs past it. A process left out here gets no retry date and can be tried at the
        // next enumeration.
        if (now.secondsSince(start) >= accessibilityTimeBudget) {
            ++unreadForTime;
            continue;
        }
        std::optional<std::vector<Snapshot>> snapshots = accessibilitySnapshots(process);
        if (!snapshots) {
            // The clock is read again because `now` predates the wait; the cool-down counts from
            // the moment the read gave up.
            rememberUnresponsive(process, currentDateProvider_());
            continue;
        }
        // A remembered process gets this far only once its retry date has passed, so an erased
        // entry means that it has recovered.
        if (unresponsiveProcessRetryDates_.erase(process) > 0) {
            log_.debug("Process %d answers Accessibility again", process);
        }
        if (!snapshots->empty()) {
            snapshotsByProcess.emplace(process, std::move(*snapshots));
        }
    }
    if (unreadForTime > 0) {
        log_.debug("Enumeration out of time; the Accessibility windows of %ld processes were not read",
                   unreadForTime);
    }
    // A process that left the window list (most often: it quit) is forgotten.
    std::erase_if(unresponsiveProcessRetryDates_,
                  [&](const auto& remembered) { return !listedProcesses.contains(remembered.first); });
    return snapshotsByProcess;
}

bool AccessibilityWindowEnumerationService::isKnownUnresponsive(ProcessIdentifier processIdentifier,
                                                                Date now) const {
    const auto remembered = unresponsiveProcessRetryDates_.find(processIdentifier);
    return remembered != unresponsiveProcessRetryDates_.end() && now < remembered->second;
}

void AccessibilityWindowEnumerationService::rememberUnresponsive(ProcessIdentifier processIdentifier,
                                                                 Date now) {
    // insert_or_assign reports true only for a new key, so a process that times out again after
    // its cool-down gets a later date but no second log line.
    const auto [remembered, first] = unresponsiveProcessRetryDates_.insert_or_assign(
        processIdentifier, now.addingSeconds(unresponsiveProcessCoolDown));
    if (first) {
        log_.debug("Process %d does not answer Accessibility; skipping its windows for %ld seconds",
                   processIdentifier, static_cast<long>(unresponsiveProcessCoolDown));
    }
}

// Both lists are asked for before either is read: the complete list's dictionaries are told from
// the on-screen list's by their addresses, which must stay those of live dictionaries, and the
// entries can be reserved once for both.
std::vector<CoreGraphicsWindowListEntry> AccessibilityWindowEnumerationService::windowListEntries() const {
    const CFValue onScreenList = windowServer_->copyWindowInfo(onScreenListOptions, nullWindowIdentifier);
    const CFValue completeList = windowServer_->copyWindowInfo(completeListOptions, nullWindowIdentifier);
    const CFArray* onScreenDictionaries = arrayOfDictionaries(onScreenList);
    const CFArray* completeDictionaries = arrayOfDictionaries(completeList);
    std::vector<CoreGraphicsWindowListEntry> entries;
    // The complete list holds the on-screen windows too, so it is most often the longer one.
    entries.reserve(std::max(onScreenDictionaries ? onScreenDictionaries->size() : 0,
                             completeDictionaries ? completeDictionaries->size() : 0));
    ListedWindows listed;
    if (onScreenDictionaries) {
        appendOnScreenListEntries(*onScreenDictionaries, entries, listed);
    } else {
        logUnusableList(onScreenListOptions);
    }
    // Built while `entries` holds only the on-screen list's well-formed windows, and sorted
    // because ListedWindows::contains does a binary search on it. Both must be done before the
    // complete list is read.
    listed.onScreen.reserve(entries.size());
    for (const CoreGraphicsWindowListEntry& entry : entries) {
        listed.onScreen.push_back(entry.windowIdentifier);
    }
    std::sort(listed.onScreen.begin(), listed.onScreen.end());
    if (completeDictionaries) {
        appendCompleteListEntries(*completeDictionaries, entries, listed);
    } else {
        logUnusableList(completeListOptions);
    }
    return entries;
}

void AccessibilityWindowEnumerationService::logUnusableList(std::uint32_t options) const {
    log_.error("CGWindowListCopyWindowInfo returned nothing for options %u", options);
}

bool AccessibilityWindowEnumerationService::ListedWindows::contains(WindowIdentifier window) const {
    return std::binary_search(onScreen.begin(), onScreen.end(), window) || offScreen.contains(window);
}

void AccessibilityWindowEnumerationService::appendOnScreenListEntries(
    const CFArray& dictionaries, std::vector<CoreGraphicsWindowListEntry>& entries,
    ListedWindows& listed) const {
    listed.onScreenDictionaries.reserve(dictionaries.size());
    for (const CFValue& dictionary : dictionaries) {
        const bool wellFormed = appendWindowListEntry(dictionary, entries);
        // Malformed dictionaries are recorded too, so that positions here match the on-screen list
        // one for one and the cursor in appendCompleteListEntries can step over them.
        listed.onScreenDictionaries.emplace_back(dictionary.dictionaryValue(), wellFormed);
    }
}

// A window the on-screen list gave is still checked (once read, its dictionary is known), though
// nothing more is read from it.
void AccessibilityWindowEnumerationService::appendCompleteListEntries(
    const CFArray& dictionaries, std::vector<CoreGraphicsWindowListEntry>& entries,
    ListedWindows& listed) const {
    const auto& known = listed.onScreenDictionaries;
    for (const CFValue& dictionary : dictionaries) {
        // A cursor walks the on-screen list alongside: with A, B on screen and A, X, B in the
        // complete list, A matches and moves the cursor to B, X does not match and is looked at by
        // identifier, then B matches. If the addresses never match, the cursor stays put and the
        // identifier test below still keeps duplicates out.
        if (listed.nextOnScreenDictionary < known.size() &&
            known[listed.nextOnScreenDictionary].first == dictionary.dictionaryValue()) {
            if (!known[listed.nextOnScreenDictionary++].second) {
                logMalformedEntry();
            }
        } else if (const auto identifier = windowIdentifierFromDictionary(dictionary);
                   identifier && listed.contains(*identifier)) {
            // Already listed, so nothing is appended and the check only decides whether a log line
            // is written. An off-screen window that the complete list repeats ends up here too,
            // through offScreen.
            if (!hasRequiredWindowListFields(dictionary, *identifier)) {
                logMalformedEntry();
            }
        } else if (appendWindowListEntry(dictionary, entries)) {
            // The on-screen list's windows are noted once it is read, the others as they come.
            CoreGraphicsWindowListEntry& entry = entries.back();
            entry.isPresentInOnScreenList = false;
            listed.offScreen.insert(entry.windowIdentifier);
        }
    }
}

bool AccessibilityWindowEnumerationService::appendWindowListEntry(
    const CFValue& dictionary, std::vector<CoreGraphicsWindowListEntry>& entries) const {
    // The entry is read straight into its place in the vector and taken off again on failure, so
    // `entries` keeps only those that were read, and after a true result entries.back() is the new
    // one.
    if (!readWindowListEntry(dictionary, entries.emplace_back())) {
        entries.pop_back();
        logMalformedEntry();
        return false;
    }
    return true;
}

void AccessibilityWindowEnumerationService::logMalformedEntry() const {
    log_.debug("Skipped a window list entry missing its identifier, owner, or bounds");
}

// An empty vector leaves the process open to being read next time; nullopt makes
// readAccessibilityWindows put it on cool-down, and any snapshots already taken from it are lost.
std::optional<std::vector<AccessibilityWindowEnumerationService::Snapshot>>
AccessibilityWindowEnumerationService::accessibilitySnapshots(ProcessIdentifier processIdentifier) const {
    const AXUIElement application =
        makeApplicationElement(*accessibility_, processIdentifier, accessibilityMessagingTimeout);
    const Date start = currentDateProvider_();
    const AttributeValueResult windows =
        accessibility_->copyAttributeValue(application, AccessibilityAttribute::windows);
    if (windows.error != AXError::success || !windows.value) {
        log_.debug("Process %d exposed no readable Accessibility windows (AXError %d)", processIdentifier,
                   numericValue(windows.error));
        if (timedOut(windows, start, currentDateProvider_())) {
            return std::nullopt;
        }
        // A refusal that came back quickly is treated as an application without windows, not as an
        // unresponsive one.
        return std::vector<Snapshot>{};
    }
    const CFArray* elements = windows.value->arrayValue();
    if (!elements) {
        log_.debug("Process %d returned a non-array Accessibility windows attribute", processIdentifier);
        return {};
    }
    std::vector<Snapshot> snapshots;
    snapshots.reserve(elements->size());
    for (const CFValue& value : *elements) {
        // Tested first because elementValue() is dereferenced below; a value of another type is
        // passed over and the rest are still read.
        if (value.typeIdentifier() != CFTypeIdentifier::accessibilityElement) {
            continue;
        }
        AccessibilityWindowElement element(*value.elementValue());
        // Set before snapshotOf sends its first request, since the timeout given above went to the
        // application element and not to this one.
        element.underlyingElement().setMessagingTimeout(accessibilityMessagingTimeout);
        std::optional<Snapshot> snapshot = snapshotOf(std::move(element));
        if (!snapshot) {
            return std::nullopt; // it stopped answering: the rest would cost a timeout each
        }
        snapshots.push_back(std::move(*snapshot));
    }
    return snapshots;
}

// Nothing when the title read times out; the frame and the rest are read only from an application that
// answered it.
std::optional<AccessibilityWindowEnumerationService::Snapshot>
AccessibilityWindowEnumerationService::snapshotOf(AccessibilityWindowElement element) const {
    // A reference into `element`, which is moved into the snapshot at the end, so every read
    // through it has to come before that.
    const AXUIElement& underlying = element.underlyingElement();
    const Date start = currentDateProvider_();
    AttributeValueResult titleResult =
        accessibility_->copyAttributeValue(underlying, AccessibilityAttribute::title);
    // Only this read is timed. If it fails at once, the title is merely nullopt and the window is
    // still read; a subrole or minimised flag that cannot be read likewise just stays nullopt.
    if (timedOut(titleResult, start, currentDateProvider_())) {
        return std::nullopt;
    }
    auto title = stringValue(titleResult);
    auto frame = element.currentFrame(*accessibility_);
    auto subrole =
        subroleValue(accessibility_->copyAttributeValue(underlying, AccessibilityAttribute::subrole));
    auto minimized =
        booleanValue(accessibility_->copyAttributeValue(underlying, AccessibilityAttribute::minimized));
    return Snapshot{std::move(element), std::move(title), frame, std::move(subrole), minimized};
}

std::string
AccessibilityWindowEnumerationService::applicationName(const CoreGraphicsWindowListEntry& entry) const {
    // The running application's localised name comes first, then the owner name from the window
    // list, then a fixed text, so a process that has already quit can still be named.
    if (auto running = workspace_->runningApplication(entry.owningProcessIdentifier);
        running && running->localizedName) {
        return *running->localizedName;
    }
    if (entry.owningApplicationName) {
        return std::string(*entry.owningApplicationName);
    }
    return "Unknown application";
}

} // namespace wendlo

#include "windows/AccessibilityWindowEnumerationService.h"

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

std::optional<std::string> readString(const Accessibility& accessibility, const AXUIElement& element,
                                      std::string_view attribute) {
    AttributeValueResult result = accessibility.copyAttributeValue(element, attribute);
    if (result.error != AXError::success || !result.value) {
        return std::nullopt;
    }
    return std::move(*result.value).takeStringValue();
}

std::optional<bool> readBoolean(const Accessibility& accessibility, const AXUIElement& element,
                                std::string_view attribute) {
    const AttributeValueResult result = accessibility.copyAttributeValue(element, attribute);
    const bool* flag =
        result.error == AXError::success && result.value ? result.value->booleanValue() : nullptr;
    return flag ? std::optional<bool>(*flag) : std::nullopt;
}

} // namespace

AccessibilityWindowEnumerationService::AccessibilityWindowEnumerationService(
    std::shared_ptr<const WindowServer> windowServer, std::shared_ptr<const Accessibility> accessibility,
    std::shared_ptr<const Workspace> workspace, ProcessIdentifier currentProcessIdentifier)
    : windowServer_(std::move(windowServer)), accessibility_(std::move(accessibility)),
      workspace_(std::move(workspace)), currentProcessIdentifier_(currentProcessIdentifier),
      windowCorrelation_(currentProcessIdentifier, frameMatchingTolerance, minimumWindowSideLength) {}

std::vector<SwitchableWindow> AccessibilityWindowEnumerationService::enumerateSwitchableWindows() {
    std::vector<CoreGraphicsWindowListEntry> entries = windowListEntries();
    if (entries.empty()) {
        log_.error("CoreGraphics window list is empty; returning no switchable windows");
        return {};
    }
    Correlation::SnapshotsByProcess snapshotsByProcess;
    std::unordered_set<ProcessIdentifier> readProcesses{currentProcessIdentifier_};
    for (const CoreGraphicsWindowListEntry& entry : entries) {
        if (!readProcesses.insert(entry.owningProcessIdentifier).second) {
            continue;
        }
        if (auto snapshots = accessibilitySnapshots(entry.owningProcessIdentifier); !snapshots.empty()) {
            snapshotsByProcess.emplace(entry.owningProcessIdentifier, std::move(snapshots));
        }
    }
    const std::size_t entryCount = entries.size();
    auto correlation = windowCorrelation_.correlate(std::move(entries), snapshotsByProcess);
    for (const ExcludedWindowListEntry& excluded : correlation.excludedEntries) {
        log_.debug("Skipped window %u of process %d: %{public}s", excluded.windowListEntry.windowIdentifier,
                   excluded.windowListEntry.owningProcessIdentifier, description(excluded.exclusionReason));
    }
    std::vector<SwitchableWindow> windows = makeSwitchableWindows(std::move(correlation.correlatedWindows));
    log_.debug("Enumerated %ld switchable windows from %ld window list entries (%ld skipped)",
               static_cast<long>(windows.size()), static_cast<long>(entryCount),
               static_cast<long>(correlation.excludedEntries.size()));
    return windows;
}

std::vector<CoreGraphicsWindowListEntry> AccessibilityWindowEnumerationService::windowListEntries() const {
    std::vector<CoreGraphicsWindowListEntry> entries;
    ListedWindows listed;
    appendWindowListEntries(onScreenListOptions, true, entries, listed);
    listed.onScreen.reserve(entries.size());
    for (const CoreGraphicsWindowListEntry& entry : entries) {
        listed.onScreen.push_back(entry.windowIdentifier);
    }
    std::sort(listed.onScreen.begin(), listed.onScreen.end());
    appendWindowListEntries(completeListOptions, false, entries, listed);
    return entries;
}

bool AccessibilityWindowEnumerationService::ListedWindows::contains(WindowIdentifier window) const {
    return std::binary_search(onScreen.begin(), onScreen.end(), window) || offScreen.contains(window);
}

void AccessibilityWindowEnumerationService::appendWindowListEntries(
    std::uint32_t options, bool onScreen, std::vector<CoreGraphicsWindowListEntry>& entries,
    ListedWindows& listed) const {
    const CFValue list = windowServer_->copyWindowInfo(options, nullWindowIdentifier);
    const CFArray* dictionaries = arrayOfDictionaries(list);
    if (!dictionaries) {
        log_.error("CGWindowListCopyWindowInfo returned nothing for options %u", options);
        return;
    }
    entries.reserve(entries.size() + dictionaries->size());
    for (const CFValue& dictionary : *dictionaries) {
        // Most windows of the complete list were on screen: reading their number alone is enough.
        if (!onScreen) {
            const auto number = windowIdentifierFromDictionary(dictionary);
            if (number && listed.contains(*number)) {
                continue;
            }
        }
        auto entry = windowListEntryFromDictionary(dictionary, onScreen);
        if (!entry) {
            log_.debug("Skipped a window list entry missing its identifier, owner, or bounds");
            continue;
        }
        // The on-screen list keeps every entry; its windows are noted once it is read.
        if (onScreen || listed.offScreen.insert(entry->windowIdentifier).second) {
            entries.push_back(std::move(*entry));
        }
    }
}

std::vector<AccessibilityWindowEnumerationService::Snapshot>
AccessibilityWindowEnumerationService::accessibilitySnapshots(ProcessIdentifier processIdentifier) const {
    const AXUIElement application = makeApplicationElement(processIdentifier, accessibilityMessagingTimeout);
    const AttributeValueResult windows =
        accessibility_->copyAttributeValue(application, AccessibilityAttribute::windows);
    if (windows.error != AXError::success || !windows.value) {
        log_.debug("Process %d exposed no readable Accessibility windows (AXError %d)", processIdentifier,
                   numericValue(windows.error));
        return {};
    }
    const CFArray* elements = windows.value->arrayValue();
    if (!elements) {
        log_.debug("Process %d returned a non-array Accessibility windows attribute", processIdentifier);
        return {};
    }
    std::vector<Snapshot> snapshots;
    snapshots.reserve(elements->size());
    for (const CFValue& value : *elements) {
        if (value.typeIdentifier() != CFTypeIdentifier::accessibilityElement) {
            continue;
        }
        AccessibilityWindowElement element(*value.elementValue());
        element.underlyingElement().setMessagingTimeout(accessibilityMessagingTimeout);
        snapshots.push_back(snapshotOf(std::move(element)));
    }
    return snapshots;
}

AccessibilityWindowEnumerationService::Snapshot
AccessibilityWindowEnumerationService::snapshotOf(AccessibilityWindowElement element) const {
    const AXUIElement& underlying = element.underlyingElement();
    auto title = readString(*accessibility_, underlying, AccessibilityAttribute::title);
    auto frame = element.currentFrame(*accessibility_);
    auto subrole = readString(*accessibility_, underlying, AccessibilityAttribute::subrole);
    auto minimized = readBoolean(*accessibility_, underlying, AccessibilityAttribute::minimized);
    return Snapshot{std::move(element), std::move(title), frame, std::move(subrole), minimized};
}

std::vector<SwitchableWindow> AccessibilityWindowEnumerationService::makeSwitchableWindows(
    std::vector<CorrelatedWindow<AccessibilityWindowElement>>&& correlatedWindows) const {
    std::unordered_map<ProcessIdentifier, std::string> namesByProcess;
    std::vector<SwitchableWindow> windows;
    windows.reserve(correlatedWindows.size());
    for (auto& correlated : correlatedWindows) {
        const CoreGraphicsWindowListEntry& entry = correlated.windowListEntry;
        auto name = namesByProcess.find(entry.owningProcessIdentifier);
        if (name == namesByProcess.end()) {
            name = namesByProcess.emplace(entry.owningProcessIdentifier, applicationName(entry)).first;
        }
        SwitchableWindow window;
        window.windowIdentifier = entry.windowIdentifier;
        window.owningProcessIdentifier = entry.owningProcessIdentifier;
        window.owningApplicationName = name->second;
        window.windowTitle = std::move(correlated.resolvedWindowTitle);
        window.accessibilityElement = std::move(correlated.accessibilitySnapshot.elementHandle);
        window.isMinimized = correlated.isMinimized;
        window.screenFrame = entry.bounds;
        window.lastFocusedTimestamp = Date::distantPast();
        windows.push_back(std::move(window));
    }
    return windows;
}

std::string
AccessibilityWindowEnumerationService::applicationName(const CoreGraphicsWindowListEntry& entry) const {
    if (auto running = workspace_->runningApplication(entry.owningProcessIdentifier);
        running && running->localizedName) {
        return *running->localizedName;
    }
    if (entry.owningApplicationName) {
        return *entry.owningApplicationName;
    }
    return "Unknown application";
}

} // namespace wendlo

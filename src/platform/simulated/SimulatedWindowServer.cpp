/*
 * Builds the window list afresh from the desktop's present applications and windows.
 * copyWindowInfo first looks for a response override, then filters the windows through isListed,
 * takes their dictionaries from cachedEntryFor, which calls entryFor on a miss, and ends with the
 * raw entries. The cache compares desktop values and not entry overrides, so the methods that
 * change those overrides also clear it.
 */
#include "platform/simulated/SimulatedWindowServer.h"

namespace wendlo {

SimulatedWindowServer::SimulatedWindowServer(std::shared_ptr<SimulatedDesktop> desktop)
    : desktop_(std::move(desktop)) {}

CFValue SimulatedWindowServer::copyWindowInfo(std::uint32_t options, WindowIdentifier) const {
    // Counted before the override check, so overridden answers count too.
    ++callCount_;
    if (auto overridden = responseOverrides_.find(options); overridden != responseOverrides_.end()) {
        return overridden->second;
    }
    std::unordered_map<ProcessIdentifier, const SimulatedApplication*> owners;
    owners.reserve(desktop_->applications().size());
    for (const SimulatedApplication& application : desktop_->applications()) {
        owners.emplace(application.processIdentifier, &application);
    }
    const auto windows = desktop_->windowsInOrder();
    CFArray entries;
    entries.reserve(windows.size());
    for (const SimulatedWindow* window : windows) {
        auto owner = owners.find(window->owningProcessIdentifier);
        // A window whose process has no application on the desktop is kept, with a null owner.
        const SimulatedApplication* application = owner == owners.end() ? nullptr : owner->second;
        if (isListed(*window, application, options)) {
            entries.push_back(cachedEntryFor(*window, application));
        }
    }
    // Equal keys in a multimap keep their insertion order, so raw entries follow the windows in
    // the order they were appended, with no filtering.
    for (auto [raw, end] = rawEntries_.equal_range(options); raw != end; ++raw) {
        entries.push_back(raw->second);
    }
    return CFValue::array(std::move(entries));
}

bool SimulatedWindowServer::isListed(const SimulatedWindow& window, const SimulatedApplication* owner,
                                     std::uint32_t options) const {
    if ((options & WindowListOption::excludeDesktopElements) && window.isDesktopElement) {
        return false;
    }
    if (options & WindowListOption::onScreenOnly) {
        // A window without an owner cannot count as hidden; its own minimised state decides.
        return !window.isMinimized && !(owner && owner->isHidden);
    }
    return true;
}

const CFValue& SimulatedWindowServer::cachedEntryFor(const SimulatedWindow& window,
                                                     const SimulatedApplication* owner) const {
    // Static, so that the reference below has a lasting object to bind to when there is no owner.
    static const std::optional<std::string> noOwnerName;
    const std::optional<std::string>& ownerName = owner ? owner->localizedName : noOwnerName;
    auto cached = entryCache_.find(window.windowIdentifier);
    if (cached != entryCache_.end()) {
        const CachedEntry& entry = cached->second;
        // These are the desktop values entryFor reads, besides the identifier that is the cache
        // key. A value newly added to the dictionary must be compared here too, or an outdated
        // entry would be returned.
        if (entry.owningProcessIdentifier == window.owningProcessIdentifier && entry.title == window.title &&
            entry.bounds == window.bounds && entry.layer == window.layer && entry.alpha == window.alpha &&
            entry.ownerName == ownerName) {
            return entry.entry;
        }
    }
    CachedEntry made{
        window.owningProcessIdentifier, window.title, window.bounds, window.layer, window.alpha, ownerName,
        entryFor(window, owner)};
    // The reference points into the cache and does not survive a clear; copyWindowInfo copies the
    // value at once.
    return entryCache_.insert_or_assign(window.windowIdentifier, std::move(made)).first->second.entry;
}

CFValue SimulatedWindowServer::entryFor(const SimulatedWindow& window,
                                        const SimulatedApplication* owner) const {
    const WindowListKeyStrings& keys = windowListKeyStrings();
    CFDictionary entry{
        {keys.number, CFValue::integer(window.windowIdentifier)},
        {keys.ownerProcessIdentifier, CFValue::integer(window.owningProcessIdentifier)},
        {keys.bounds, rectangleDictionaryRepresentation(window.bounds)},
        {keys.name, CFValue::string(window.title)},
        {keys.layer, CFValue::integer(window.layer)},
        {keys.alpha, CFValue::floatingPoint(window.alpha)},
    };
    if (owner && owner->localizedName) {
        entry.emplace(keys.ownerName, CFValue::string(*owner->localizedName));
    }
    if (!entryOverrides_.empty()) {
        // The map sorts by window identifier, then by key. For window 7 the walk starts at the
        // lowest possible key of 7 and stops at the first override of a higher identifier.
        for (auto overridden = entryOverrides_.lower_bound({window.windowIdentifier, {}});
             overridden != entryOverrides_.end() && overridden->first.first == window.windowIdentifier;
             ++overridden) {
            if (overridden->second) {
                entry.insert_or_assign(overridden->first.second, *overridden->second);
            } else {
                entry.erase(overridden->first.second);
            }
        }
    }
    return CFValue::dictionary(std::move(entry));
}

void SimulatedWindowServer::overrideResponse(std::uint32_t options, CFValue response) {
    // Matched by the exact options value: a response set for one flag is not used when a second
    // flag is combined with it.
    responseOverrides_.insert_or_assign(options, std::move(response));
}

void SimulatedWindowServer::overrideEntryValue(WindowIdentifier windowIdentifier, std::string key,
                                               std::optional<CFValue> value) {
    entryOverrides_.insert_or_assign({windowIdentifier, std::move(key)}, std::move(value));
    // A cached dictionary may have been built without this override and would otherwise still pass
    // the comparison in cachedEntryFor.
    entryCache_.clear();
}

void SimulatedWindowServer::appendRawEntry(std::uint32_t options, CFValue entry) {
    rawEntries_.emplace(options, std::move(entry));
}

void SimulatedWindowServer::clearOverrides() {
    responseOverrides_.clear();
    entryOverrides_.clear();
    rawEntries_.clear();
    entryCache_.clear();
}

} // namespace wendlo

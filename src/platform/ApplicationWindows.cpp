/*
 * Keeps the program's open windows in opening order and tells observers as each one comes and
 * goes. Opening gives a window its identifier, which the later calls use to find its entry by
 * linear search. Queries hand out copies of the window data, never references into the list, so
 * callers may keep them while the list changes.
 */
#include "platform/ApplicationWindows.h"

#include <algorithm>

namespace wendlo {

ApplicationWindowIdentifier ApplicationWindowList::windowDidOpen(std::string title,
                                                                 ApplicationWindowStyle style,
                                                                 SnapshotWriter snapshotWriter) {
    // The counter only goes up, so the identifier of a closed window is not given to a later one.
    const ApplicationWindow window{nextIdentifier_++, std::move(title), style};
    entries_.push_back({window, std::move(snapshotWriter)});
    // The entry is already stored, so an observer can look the new window up while it is told.
    observers_.notify({ApplicationWindowEvent::Kind::didOpen, window});
    return window.identifier;
}

void ApplicationWindowList::windowTitleDidChange(ApplicationWindowIdentifier identifier, std::string title) {
    for (Entry& candidate : entries_) {
        if (candidate.window.identifier == identifier) {
            candidate.window.title = std::move(title);
        }
    }
}

void ApplicationWindowList::windowWillClose(ApplicationWindowIdentifier identifier) {
    const Entry* closing = entry(identifier);
    if (!closing) {
        return;
    }
    // Copied because an observer may open another window during the notification, which can
    // reallocate the entries and leave `closing` dangling.
    const ApplicationWindow window = closing->window;
    observers_.notify({ApplicationWindowEvent::Kind::willClose, window});
    // Searches again by identifier, since positions may have shifted while observers ran.
    std::erase_if(entries_,
                  [&](const Entry& candidate) { return candidate.window.identifier == identifier; });
}

std::vector<ApplicationWindow> ApplicationWindowList::windows() const {
    std::vector<ApplicationWindow> open;
    for (const Entry& candidate : entries_) {
        open.push_back(candidate.window);
    }
    return open;
}

std::optional<ApplicationWindow> ApplicationWindowList::window(ApplicationWindowIdentifier identifier) const {
    const Entry* found = entry(identifier);
    return found ? std::optional(found->window) : std::nullopt;
}

bool ApplicationWindowList::hasOtherOpenTitledWindow(
    std::optional<ApplicationWindowIdentifier> excluded) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& candidate) {
        // An empty `excluded` is unequal to every identifier, so then no window is left out.
        return candidate.window.identifier != excluded &&
               candidate.window.style == ApplicationWindowStyle::titled;
    });
}

bool ApplicationWindowList::writeSnapshot(ApplicationWindowIdentifier identifier,
                                          const std::string& pngPath) const {
    const Entry* found = entry(identifier);
    // A window registered without a writer holds an empty function, which would throw if called.
    return found && found->snapshotWriter && found->snapshotWriter(pngPath);
}

const ApplicationWindowList::Entry*
ApplicationWindowList::entry(ApplicationWindowIdentifier identifier) const {
    auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& candidate) {
        return candidate.window.identifier == identifier;
    });
    return found == entries_.end() ? nullptr : &*found;
}

} // namespace wendlo

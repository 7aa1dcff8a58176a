/*
 * Holds the state of a simulated desktop: applications, windows from front to back in one list,
 * and the frontmost process. Focus is not stored but derived from that list, so methods that can
 * move it note the focused window first, change the state, report the change itself and then call
 * `reportFocusIfChanged`. Lookups by process or element go through remembered positions that are
 * confirmed before use. Pointers and references to windows point into the list and hold only until
 * it is next reordered, grown or shrunk.
 */
#include "platform/simulated/SimulatedDesktop.h"

#include <algorithm>

namespace wendlo {

SimulatedDesktop::SimulatedDesktop(std::shared_ptr<SimulatedRunLoop> runLoop)
    : runLoop_(std::move(runLoop)) {}

void SimulatedDesktop::addApplication(SimulatedApplication application) {
    // A known process is replaced in place, keeping its position and its windows. A new one goes
    // to the end, so remembered positions of the others stay right, though pointers to
    // applications may not survive the growth.
    if (SimulatedApplication* existing = this->application(application.processIdentifier)) {
        *existing = std::move(application);
        return;
    }
    applications_.push_back(std::move(application));
}

namespace {

std::uint64_t elementKey(ProcessIdentifier processIdentifier, std::uint32_t elementNumber) {
    // The process fills the upper half and the element number the lower, so the two do not
    // overlap: process 3 with element 5 gives 3 × 4294967296 + 5 = 12884901893.
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(processIdentifier)) << 32) ^ elementNumber;
}

// The position of the first item that `matches`, found through `positions` when the position it
// remembers for `key` is confirmed, after rebuilding it from `items` when it is stale.
template <class Items, class Key, class KeyOf>
std::optional<std::size_t> confirmedPosition(std::unordered_map<Key, std::size_t>& positions,
                                             std::size_t& lastFound, const Items& items, Key key, KeyOf keyOf,
                                             const auto& matches) {
    // The same item is often asked for several times running (the attributes of one window).
    if (lastFound < items.size() && matches(items[lastFound])) {
        return lastFound;
    }
    // A remembered position is only a hint. It is checked against the list's current size and the
    // item now standing there, so a list that changed since costs time but does not yield a wrong
    // item.
    auto cached = positions.find(key);
    if (cached != positions.end() && cached->second < items.size() && matches(items[cached->second])) {
        lastFound = cached->second;
        return cached->second;
    }
    // The map is rebuilt for all items at once, so the next lookups of other items find their
    // positions ready. Asking for an item that does not exist also comes through here, and scans
    // the whole list.
    positions.clear();
    for (std::size_t position = 0; position < items.size(); ++position) {
        // `emplace` keeps the first entry of a key, so of several items with the same key the one
        // nearest the front is remembered.
        positions.emplace(keyOf(items[position]), position);
    }
    cached = positions.find(key);
    if (cached != positions.end() && matches(items[cached->second])) {
        lastFound = cached->second;
        return cached->second;
    }
    // Two items whose keys collide: only the first is in the map.
    for (std::size_t position = 0; position < items.size(); ++position) {
        if (matches(items[position])) {
            lastFound = position;
            return position;
        }
    }
    return std::nullopt;
}

} // namespace

SimulatedApplication* SimulatedDesktop::application(ProcessIdentifier processIdentifier) {
    const auto position = confirmedPosition(
        applicationPositionByProcess_, lastApplicationPosition_, applications_, processIdentifier,
        [](const SimulatedApplication& application) { return application.processIdentifier; },
        [&](const SimulatedApplication& application) {
            return application.processIdentifier == processIdentifier;
        });
    return position ? &applications_[*position] : nullptr;
}

const SimulatedApplication* SimulatedDesktop::application(ProcessIdentifier processIdentifier) const {
    // The lookup alters nothing but the remembered positions, so the const form can share it.
    return const_cast<SimulatedDesktop*>(this)->application(processIdentifier);
}

const SimulatedApplication*
SimulatedDesktop::terminatedApplication(ProcessIdentifier processIdentifier) const {
    // `terminateApplication` keeps at most one record for each process, so the first match is the
    // latest.
    for (const SimulatedApplication& application : terminatedApplications_) {
        if (application.processIdentifier == processIdentifier) {
            return &application;
        }
    }
    return nullptr;
}

// Adds the window without reporting anything; `openWindow` is the form that tells observers. The
// returned reference is good only until the window list changes again.
SimulatedWindow& SimulatedDesktop::addWindow(SimulatedWindow window, WindowPlacement placement) {
    // An identifier or element number of 0 means not yet given. Numbers set by the caller are kept
    // and not checked for duplicates.
    if (window.windowIdentifier == 0) {
        window.windowIdentifier = nextWindowIdentifier();
    }
    if (window.elementNumber == 0) {
        window.elementNumber = nextElementNumber_++;
    }
    // Each change to the membership or order of `windows_` is paired with this call. It may come
    // before the insertion because nothing reads positions in between.
    windowListChanged();
    if (placement == WindowPlacement::inFront) {
        windows_.insert(windows_.begin(), std::move(window));
        return windows_.front();
    }
    windows_.push_back(std::move(window));
    return windows_.back();
}

SimulatedWindow* SimulatedDesktop::window(WindowIdentifier windowIdentifier) {
    // Scans from the front, so the window nearest the front wins if identifiers repeat.
    auto found = std::find_if(windows_.begin(), windows_.end(), [&](const auto& window) {
        return window.windowIdentifier == windowIdentifier;
    });
    return found == windows_.end() ? nullptr : &*found;
}

const SimulatedWindow* SimulatedDesktop::window(WindowIdentifier windowIdentifier) const {
    return const_cast<SimulatedDesktop*>(this)->window(windowIdentifier);
}

SimulatedWindow* SimulatedDesktop::windowWithElement(ProcessIdentifier processIdentifier,
                                                     std::uint32_t elementNumber) {
    const auto isTheWindow = [&](const SimulatedWindow& window) {
        return window.owningProcessIdentifier == processIdentifier && window.elementNumber == elementNumber;
    };
    // Windows are most often looked up one after another in the order their process's windows were
    // listed, so the next one in that order is tried after the last one found.
    if (windowCursor_.processIdentifier == processIdentifier && windowPositionsByProcessAreCurrent_ &&
        !(lastWindowPosition_ < windows_.size() && isTheWindow(windows_[lastWindowPosition_]))) {
        // Tried only when the last window found is not the one wanted and the position lists are
        // current. With listed positions 0, 2 and 5 and the cursor at the start, asking for the
        // window at 0 moves the cursor on, repeated reads of that window do not, and asking for
        // the one at 2 then hits at once. Any other order falls through to the map.
        const std::vector<std::size_t>& positions = windowPositionsOf(processIdentifier);
        if (windowCursor_.next < positions.size() && isTheWindow(windows_[positions[windowCursor_.next]])) {
            lastWindowPosition_ = positions[windowCursor_.next++];
            return &windows_[lastWindowPosition_];
        }
    }
    const auto position = confirmedPosition(
        windowPositionByElement_, lastWindowPosition_, windows_, elementKey(processIdentifier, elementNumber),
        [](const SimulatedWindow& window) {
            return elementKey(window.owningProcessIdentifier, window.elementNumber);
        },
        [&](const SimulatedWindow& window) {
            // Compares the two fields themselves and not the combined key, so a match does not
            // depend on keys being unique.
            return window.owningProcessIdentifier == processIdentifier &&
                   window.elementNumber == elementNumber;
        });
    return position ? &windows_[*position] : nullptr;
}

const SimulatedWindow* SimulatedDesktop::windowWithElement(ProcessIdentifier processIdentifier,
                                                           std::uint32_t elementNumber) const {
    return const_cast<SimulatedDesktop*>(this)->windowWithElement(processIdentifier, elementNumber);
}

std::vector<const SimulatedWindow*> SimulatedDesktop::windowsInOrder() const {
    std::vector<const SimulatedWindow*> ordered;
    ordered.reserve(windows_.size());
    for (const SimulatedWindow& window : windows_) {
        // The pointers refer to the desktop's own windows, so callers must finish with them before
        // the list changes.
        ordered.push_back(&window);
    }
    return ordered;
}

const std::vector<std::size_t>&
SimulatedDesktop::windowPositionsOf(ProcessIdentifier processIdentifier) const {
    // Rebuilt only on the first request after the list changed. Scanning from the front leaves
    // each process's positions in ascending order, which is front to back.
    if (!windowPositionsByProcessAreCurrent_) {
        windowPositionsByProcess_.clear();
        for (std::size_t position = 0; position < windows_.size(); ++position) {
            windowPositionsByProcess_[windows_[position].owningProcessIdentifier].push_back(position);
        }
        windowPositionsByProcessAreCurrent_ = true;
    }
    // Gives processes without windows something lasting to refer to, since the method returns a
    // reference.
    static const std::vector<std::size_t> none;
    const auto found = windowPositionsByProcess_.find(processIdentifier);
    return found == windowPositionsByProcess_.end() ? none : found->second;
}

std::vector<const SimulatedWindow*> SimulatedDesktop::windowsOf(ProcessIdentifier processIdentifier) const {
    const std::vector<std::size_t>& positions = windowPositionsOf(processIdentifier);
    // Listing a process's windows restarts the cursor, in expectation that `windowWithElement`
    // will be asked for them in this order.
    windowCursor_ = {processIdentifier, 0};
    std::vector<const SimulatedWindow*> owned;
    owned.reserve(positions.size());
    for (const std::size_t position : positions) {
        owned.push_back(&windows_[position]);
    }
    return owned;
}

// One above the highest identifier in use: 8 for windows 3 and 7, and 1 for an empty desktop,
// which keeps clear of the 0 that `addWindow` takes as unset. Closed windows do not count, so
// after closing 7 the next is 4.
WindowIdentifier SimulatedDesktop::nextWindowIdentifier() const {
    WindowIdentifier highest = 0;
    for (const SimulatedWindow& window : windows_) {
        highest = std::max(highest, window.windowIdentifier);
    }
    return highest + 1;
}

std::optional<WindowIdentifier> SimulatedDesktop::focusedWindowOf(ProcessIdentifier processIdentifier) const {
    for (const SimulatedWindow& window : windows_) {
        // The first window from the front that passes every test has the focus. Minimizing or
        // reordering windows therefore moves the focus without further bookkeeping.
        if (window.owningProcessIdentifier == processIdentifier && !window.isMinimized && window.layer == 0 &&
            window.isAccessible && window.acceptsInput) {
            return window.windowIdentifier;
        }
    }
    return std::nullopt;
}

std::optional<WindowIdentifier> SimulatedDesktop::focusedWindowIdentifier() const {
    // With no frontmost process nothing is focused, even if windows are open.
    if (!frontmostProcessIdentifier_) {
        return std::nullopt;
    }
    return focusedWindowOf(*frontmostProcessIdentifier_);
}

DesktopChange SimulatedDesktop::windowChange(DesktopChange::Kind kind, const SimulatedWindow& window) const {
    // Copies the window's numbers, so the change remains usable after the window is gone.
    return {kind, window.owningProcessIdentifier, window.windowIdentifier, window.elementNumber};
}

// `previous` must be taken before the state changes, or the comparison finds no difference. Going
// from window 7 to 9 reports 9; going from 7 to no window reports nothing.
void SimulatedDesktop::reportFocusIfChanged(std::optional<WindowIdentifier> previous) {
    const auto current = focusedWindowIdentifier();
    if (current && current != previous) {
        report(windowChange(DesktopChange::Kind::focusedWindowChanged, *window(*current)));
    }
}

void SimulatedDesktop::moveToFront(WindowIdentifier windowIdentifier) {
    auto found = std::find_if(windows_.begin(), windows_.end(), [&](const auto& window) {
        return window.windowIdentifier == windowIdentifier;
    });
    if (found != windows_.end()) {
        // Brings one window forward and keeps the order of the rest: A, B, C with C chosen becomes
        // C, A, B. A window already in front stays where it is.
        std::rotate(windows_.begin(), found, found + 1);
        windowListChanged();
    }
}

void SimulatedDesktop::launchApplication(SimulatedApplication application, LaunchActivation activation) {
    // Copied first because the description is moved away on the next line.
    const ProcessIdentifier processIdentifier = application.processIdentifier;
    addApplication(std::move(application));
    // The launch is reported before activation, so observers hear of the application before it
    // becomes frontmost.
    report({DesktopChange::Kind::applicationLaunched, processIdentifier, std::nullopt, 0});
    if (activation == LaunchActivation::activates) {
        activateApplication(processIdentifier);
    }
}

void SimulatedDesktop::terminateApplication(ProcessIdentifier processIdentifier) {
    if (!application(processIdentifier)) {
        return;
    }
    // The windows go without a `windowDestroyed` report for each; observers get only the
    // termination at the end.
    std::erase_if(windows_,
                  [&](const auto& window) { return window.owningProcessIdentifier == processIdentifier; });
    windowListChanged();
    // An older record under the same process identifier is dropped first. The application must
    // then be copied into the terminated list before it is erased from the running one.
    std::erase_if(terminatedApplications_, [&](const auto& application) {
        return application.processIdentifier == processIdentifier;
    });
    terminatedApplications_.push_back(*application(processIdentifier));
    std::erase_if(applications_, [&](const auto& application) {
        return application.processIdentifier == processIdentifier;
    });
    if (frontmostProcessIdentifier_ == processIdentifier) {
        // No other application takes over: the desktop has no frontmost process, and so no focus,
        // until one is activated or a window is focused.
        frontmostProcessIdentifier_.reset();
    }
    report({DesktopChange::Kind::applicationTerminated, processIdentifier, std::nullopt, 0});
}

bool SimulatedDesktop::activateApplication(ProcessIdentifier processIdentifier) {
    const SimulatedApplication* target = application(processIdentifier);
    if (!target || !target->canBeActivated || target->activationPolicy == ActivationPolicy::prohibited) {
        return false;
    }
    // Activating the frontmost application again succeeds but reports nothing.
    if (frontmostProcessIdentifier_ == processIdentifier) {
        return true;
    }
    // Must be read before the frontmost process changes, since focus follows from it. Activation
    // is reported first and a moved focus second.
    const auto previousFocus = focusedWindowIdentifier();
    frontmostProcessIdentifier_ = processIdentifier;
    report({DesktopChange::Kind::applicationActivated, processIdentifier, std::nullopt, 0});
    reportFocusIfChanged(previousFocus);
    return true;
}

void SimulatedDesktop::focusWindow(WindowIdentifier windowIdentifier) {
    SimulatedWindow* target = window(windowIdentifier);
    if (!target) {
        return;
    }
    // Copied now because restoring and moving the window can leave `target` pointing at a
    // different window.
    const ProcessIdentifier processIdentifier = target->owningProcessIdentifier;
    if (target->isMinimized) {
        // Restoring can itself move and report the focus. That is why the previous focus is read
        // only afterwards; otherwise the same focus change could be reported twice.
        deminimizeWindow(windowIdentifier);
    }
    const auto previousFocus = focusedWindowIdentifier();
    moveToFront(windowIdentifier);
    // The process becomes frontmost directly, without the `canBeActivated` and policy tests of
    // `activateApplication`.
    if (frontmostProcessIdentifier_ != processIdentifier) {
        frontmostProcessIdentifier_ = processIdentifier;
        report({DesktopChange::Kind::applicationActivated, processIdentifier, std::nullopt, 0});
    }
    reportFocusIfChanged(previousFocus);
}

// Changes only the order: the window stays minimized if it was, and its application is not
// activated. A focus change is reported only when it affects the frontmost application.
void SimulatedDesktop::raiseWindow(WindowIdentifier windowIdentifier) {
    if (!window(windowIdentifier)) {
        return;
    }
    const auto previousFocus = focusedWindowIdentifier();
    moveToFront(windowIdentifier);
    reportFocusIfChanged(previousFocus);
}

void SimulatedDesktop::minimizeWindow(WindowIdentifier windowIdentifier) {
    SimulatedWindow* target = window(windowIdentifier);
    if (!target || target->isMinimized) {
        return;
    }
    const auto previousFocus = focusedWindowIdentifier();
    // The window keeps its place in the list, so restoring it later returns it there. If it had
    // the focus, the next eligible window of the application receives it.
    target->isMinimized = true;
    report(windowChange(DesktopChange::Kind::windowMinimized, *target));
    reportFocusIfChanged(previousFocus);
}

void SimulatedDesktop::deminimizeWindow(WindowIdentifier windowIdentifier) {
    SimulatedWindow* target = window(windowIdentifier);
    if (!target || !target->isMinimized) {
        return;
    }
    const auto previousFocus = focusedWindowIdentifier();
    // A restored window gains the focus only if it stands ahead of the application's other
    // eligible windows.
    target->isMinimized = false;
    report(windowChange(DesktopChange::Kind::windowDeminimized, *target));
    reportFocusIfChanged(previousFocus);
}

SimulatedWindow& SimulatedDesktop::openWindow(SimulatedWindow window) {
    const auto previousFocus = focusedWindowIdentifier();
    // Only the identifier is kept, because the reference `addWindow` returns fails once the list
    // changes. The window is looked up afresh for the report and again for the result.
    const WindowIdentifier windowIdentifier = addWindow(std::move(window)).windowIdentifier;
    report(windowChange(DesktopChange::Kind::windowCreated, *this->window(windowIdentifier)));
    reportFocusIfChanged(previousFocus);
    return *this->window(windowIdentifier);
}

void SimulatedDesktop::closeWindow(WindowIdentifier windowIdentifier) {
    SimulatedWindow* target = window(windowIdentifier);
    if (!target) {
        return;
    }
    const auto previousFocus = focusedWindowIdentifier();
    // The change is recorded while the window still exists and reported once it is gone, so a
    // handler that looks for the window no longer finds it.
    const DesktopChange change = windowChange(DesktopChange::Kind::windowDestroyed, *target);
    std::erase_if(windows_, [&](const auto& window) { return window.windowIdentifier == windowIdentifier; });
    windowListChanged();
    report(change);
    reportFocusIfChanged(previousFocus);
}

void SimulatedDesktop::installApplication(SimulatedApplication application) {
    // `installedApplication` requires the bundle directory to exist, so installing creates it.
    fileSystem_.createDirectory(application.bundlePath);
    // The path is copied out first, since moving the application would otherwise take the key with
    // it. Installing again at the same path replaces the earlier description.
    std::string bundlePath = application.bundlePath;
    installedApplications_.insert_or_assign(std::move(bundlePath), std::move(application));
}

const SimulatedApplication* SimulatedDesktop::installedApplication(const std::string& bundlePath) const {
    const auto found = installedApplications_.find(bundlePath);
    // Both the record and the directory are needed: once the directory is removed the application
    // counts as not installed, although its record remains.
    if (found == installedApplications_.end() || !fileSystem_.isDirectory(bundlePath)) {
        return nullptr;
    }
    return &found->second;
}

ProcessIdentifier SimulatedDesktop::nextProcessIdentifier() const {
    ProcessIdentifier highest = currentProcessIdentifier_;
    // Terminated applications count too, so a new process does not take the identifier of one
    // whose record is still kept. With 100 for the current process, 205 running and 310
    // terminated, the next is 311.
    for (const auto* list : {&applications_, &terminatedApplications_}) {
        for (const SimulatedApplication& application : *list) {
            highest = std::max(highest, application.processIdentifier);
        }
    }
    return highest + 1;
}

} // namespace wendlo

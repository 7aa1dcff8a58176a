/*
 * Holds the listed clients, their stacking, the active window and a main window for each process.
 * Changes come in through the apply methods and updateClient, which store the new state and raise
 * generation_ before they report, so an observer reading the model finds the new state. A client
 * that leaves the list moves from clients_ to withdrawn_ and stays there until it is listed again
 * or destroyed. Pointers handed out lead into clients_, so they must not be kept once the client
 * can leave it.
 */
#include "platform/x11/X11ClientModel.h"

#include <algorithm>

namespace wendlo {

std::vector<const X11Client*> X11ClientModel::clientsFrontToBack() const {
    std::vector<const X11Client*> clients;
    clients.reserve(stackingBottomToTop_.size());
    for (auto window = stackingBottomToTop_.rbegin(); window != stackingBottomToTop_.rend(); ++window) {
        // The stacking is stored as it was given and can name a window that could not be read;
        // such a window has no client and is skipped.
        if (auto found = clients_.find(*window); found != clients_.end()) {
            clients.push_back(&found->second);
        }
    }
    return clients;
}

const X11Client* X11ClientModel::client(xcb_window_t window) const {
    const auto found = clients_.find(window);
    return found == clients_.end() ? nullptr : &found->second;
}

std::optional<xcb_window_t> X11ClientModel::mainWindowOf(ProcessIdentifier processIdentifier) const {
    // The remembered window counts only while it is a listed client of this process; otherwise the
    // frontmost window of the process answers.
    if (auto main = mainWindowByProcess_.find(processIdentifier); main != mainWindowByProcess_.end()) {
        if (const X11Client* known = client(main->second);
            known && known->processIdentifier == processIdentifier) {
            return main->second;
        }
    }
    for (const X11Client* candidate : clientsFrontToBack()) {
        if (candidate->processIdentifier == processIdentifier) {
            return candidate->window;
        }
    }
    return std::nullopt;
}

bool X11ClientModel::applicationHasWindows(ProcessIdentifier applicationIdentifier) const {
    const auto ofApplication = [applicationIdentifier](const auto& entry) {
        return entry.second.processIdentifier == applicationIdentifier;
    };
    // Withdrawn windows still exist, so an application whose windows have all left the list still
    // has windows.
    return std::any_of(clients_.begin(), clients_.end(), ofApplication) ||
           std::any_of(withdrawn_.begin(), withdrawn_.end(), ofApplication);
}

// With 1, 2 listed and a new list of 2, 3, window 1 moves to withdrawn_ and 3 is read in. The
// reports then follow in a fixed order: 1 withdrawn, 3 added, stacking changed.
void X11ClientModel::applyClientList(const std::vector<std::uint32_t>& stacking, const ClientRead& read) {
    std::vector<xcb_window_t> added;
    for (const std::uint32_t window : stacking) {
        if (!clients_.contains(window)) {
            added.push_back(window);
        }
    }
    // Not destroyed (that is handled as it happens): a window leaving the list lives on, withdrawn.
    std::vector<X11Client> withdrawn;
    for (auto entry = clients_.begin(); entry != clients_.end();) {
        if (std::find(stacking.begin(), stacking.end(), entry->first) == stacking.end()) {
            // Copied before the next line moves the entry away; the copy serves the report made
            // once both maps are up to date.
            withdrawn.push_back(entry->second);
            withdrawn_.insert_or_assign(entry->first, std::move(entry->second));
            entry = clients_.erase(entry);
        } else {
            ++entry;
        }
    }
    // A list can still name a window whose destruction was already handled; it is not read back in.
    std::erase_if(added, [&](xcb_window_t window) {
        // The predicate also does the reading, once for each added window. A returning window is
        // read afresh and its withdrawn entry dropped, whether or not the read succeeds.
        withdrawn_.erase(window);
        std::optional<X11Client> client = read(window);
        if (client) {
            clients_.emplace(window, std::move(*client));
        }
        return !client;
    });
    // Must be compared before the assignment below. After applyDestroyed took 2 out of 1, 2, 3, a
    // new list of 1, 3 is equal and reports no stacking change.
    const bool reordered = stackingBottomToTop_ != stacking;
    stackingBottomToTop_.assign(stacking.begin(), stacking.end());
    ++generation_;
    for (const X11Client& left : withdrawn) {
        forgetClient(left, X11SessionChange::Kind::clientWithdrawn);
    }
    for (const xcb_window_t window : added) {
        if (const X11Client* known = client(window)) {
            report({X11SessionChange::Kind::clientAdded, window, known->processIdentifier});
        }
    }
    if (reordered) {
        report({X11SessionChange::Kind::stackingChanged});
    }
}

void X11ClientModel::applyDestroyed(xcb_window_t window) {
    if (auto found = clients_.find(window); found != clients_.end()) {
        // Moved out first, because forgetClient needs the window and process after the entry is
        // erased.
        const X11Client gone = std::move(found->second);
        clients_.erase(found);
        std::erase(stackingBottomToTop_, window);
        forgetClient(gone, X11SessionChange::Kind::clientRemoved);
    } else if (auto left = withdrawn_.find(window); left != withdrawn_.end()) {
        // This window was already reported as withdrawn; its destruction is a second, separate
        // report.
        const X11Client gone = std::move(left->second);
        withdrawn_.erase(left);
        forgetClient(gone, X11SessionChange::Kind::clientRemoved);
    }
}

void X11ClientModel::forgetClient(const X11Client& gone, X11SessionChange::Kind how) {
    // The entry goes only if it names this window; losing another window of the process leaves the
    // main window alone.
    if (auto main = mainWindowByProcess_.find(gone.processIdentifier);
        main != mainWindowByProcess_.end() && main->second == gone.window) {
        mainWindowByProcess_.erase(main);
    }
    ++generation_;
    report({how, gone.window, gone.processIdentifier});
}

void X11ClientModel::applyActiveWindow(xcb_window_t window) {
    // A repeated announcement of the same window reports nothing, so each activeWindowChanged is a
    // real move.
    if (window == activeWindow_) {
        return;
    }
    const xcb_window_t previous = activeWindow_;
    // Null when the previous window has already left clients_; the report then gives 0 as its
    // previous process.
    const X11Client* before = client(previous);
    const ProcessIdentifier previousProcess = before ? before->processIdentifier : 0;
    activeWindow_ = window;
    const X11Client* now = client(window);
    // With no active window, or an unlisted one, each process keeps the main window it had.
    if (now) {
        mainWindowByProcess_[now->processIdentifier] = window;
    }
    ++generation_;
    report({X11SessionChange::Kind::activeWindowChanged, window, now ? now->processIdentifier : 0, previous,
            previousProcess});
}

void X11ClientModel::applyCurrentDesktop(std::uint32_t desktop) {
    currentDesktop_ = desktop;
    // Each client carries its own copy of the current desktop, so all listed ones are rewritten.
    // Withdrawn ones are left alone, as they are read again on return.
    for (auto& [window, client] : clients_) {
        client.properties.currentDesktop = desktop;
    }
    ++generation_;
    report({X11SessionChange::Kind::stackingChanged});
}

void X11ClientModel::updateClient(xcb_window_t window, const std::function<void(X11Client&)>& change) {
    auto found = clients_.find(window);
    if (found == clients_.end()) {
        return;
    }
    X11Client& client = found->second;
    const bool wasMinimized = client.isMinimized();
    // A copy, since the change edits the client in place and a reference would compare equal to
    // itself. Edits to anything but the title or the minimised state raise generation_ without a
    // report.
    const std::string title = client.title;
    change(client);
    ++generation_;
    if (client.isMinimized() != wasMinimized) {
        report({X11SessionChange::Kind::minimizedChanged, window, client.processIdentifier});
    }
    if (client.title != title) {
        report({X11SessionChange::Kind::titleChanged, window, client.processIdentifier});
    }
}

void X11ClientModel::applyFrame(xcb_window_t window, Rect frame) {
    if (auto found = clients_.find(window); found != clients_.end()) {
        found->second.frame = frame;
        // Frame changes are not reported; only generation_ tells of them.
        ++generation_;
    }
}

// Makes the window its process's main window at the request, before the window manager answers.
// activeWindow_ stays as it is until applyActiveWindow, and a window that is not listed is
// ignored.
void X11ClientModel::noteActivationRequest(xcb_window_t window) {
    if (const X11Client* known = client(window)) {
        mainWindowByProcess_[known->processIdentifier] = window;
    }
}

} // namespace wendlo

#pragma once

#include "switcher/SwitcherProtocols.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace wendlo {

// The switcher session: a snapshot of the switchable windows, most recently used first, shown in the
// overlay with one selected, from the first trigger press until commit or cancel. The snapshot is
// not refreshed during the session.
//
// Invariant: outside a session `sessionWindows()` is empty and `selectedIndex()` is 0; inside one the
// list is non-empty and 0 <= selectedIndex < its count. Begin while active, and step, move, commit or
// cancel while inactive, do nothing. Main thread only; begin runs the whole enumeration synchronously.
class SwitcherSessionCoordinator final : public SwitcherSessionDriving {
public:
    using FrontmostProcessIdentifierProvider = std::function<std::optional<ProcessIdentifier>()>;

    SwitcherSessionCoordinator(std::shared_ptr<WindowEnumerationService> windowEnumerationService,
                               std::shared_ptr<MostRecentlyUsedWindowOrdering> recencyOrdering,
                               std::shared_ptr<SwitcherOverlayPresenting> overlayPresenter,
                               std::shared_ptr<WindowActivationService> windowActivationService,
                               FrontmostProcessIdentifierProvider frontmostProcessIdentifierProvider,
                               FocusedWindowProvider focusedWindowProvider = {});

    bool isSessionActive() const override { return isSessionActive_; }
    // The first press selects the previously used window: the second card when the first one has the
    // focus now, else the first card (the person comes from a window that is not listed). Without a
    // focused-window provider the first card is taken to have it. With `reverse` the least recently
    // used one. False when there is no switchable window.
    bool beginSession(bool reverse) override {
        return beginSession(SessionScope::allWindows, initialSelection(reverse));
    }
    // The same, limited to the frontmost application's windows; false also when there is no
    // frontmost application.
    bool beginSameApplicationSession(bool reverse) override {
        return beginSession(SessionScope::frontmostApplication, initialSelection(reverse));
    }
    void advanceSelection(int step) override;
    // Left and up step back, right and down forward; no movement by rows.
    void moveSelection(SwitcherSelectionDirection direction) override;
    // Dismisses the overlay, then activates the selected window.
    void commitSession() override;
    void cancelSession() override;

    const std::vector<SwitchableWindow>& sessionWindows() const { return windowsOf(sessionWindows_); }
    std::ptrdiff_t selectedIndex() const { return selectedIndex_; }

private:
    enum class SessionScope { allWindows, frontmostApplication };
    enum class InitialSelection { previouslyUsedWindow, leastRecentlyUsedWindow };
    static InitialSelection initialSelection(bool reverse) {
        return reverse ? InitialSelection::leastRecentlyUsedWindow : InitialSelection::previouslyUsedWindow;
    }

    bool beginSession(SessionScope scope, InitialSelection selection);
    std::ptrdiff_t initialIndex(InitialSelection selection) const;
    std::optional<std::vector<SwitchableWindow>> candidates(SessionScope scope);
    void endSession();

    std::shared_ptr<WindowEnumerationService> windowEnumerationService_;
    std::shared_ptr<MostRecentlyUsedWindowOrdering> recencyOrdering_;
    std::shared_ptr<SwitcherOverlayPresenting> overlayPresenter_;
    std::shared_ptr<WindowActivationService> windowActivationService_;
    FrontmostProcessIdentifierProvider frontmostProcessIdentifierProvider_;
    FocusedWindowProvider focusedWindowProvider_;
    // Shared with the presenter, which may keep it after the session; null outside a session.
    SharedSwitchableWindows sessionWindows_;
    std::ptrdiff_t selectedIndex_ = 0;
    bool isSessionActive_ = false;
};

} // namespace wendlo

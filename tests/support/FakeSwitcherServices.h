#pragma once

#include "platform/simulated/SimulatedAccessibility.h"
#include "switcher/SwitcherCore.h"

#include <algorithm>
#include <string>
#include <vector>

namespace wendlo::testing {

// Hand-written fakes of the shared protocols, for unit tests of their callers. Each records what it
// was asked and answers what the test configured; none has behaviour of its own beyond that.

// A window record with just enough filled in for tests.
inline SwitchableWindow makeWindow(WindowIdentifier windowIdentifier, ProcessIdentifier process,
                                   std::string application, std::string title, bool minimized = false) {
    SwitchableWindow window;
    window.windowIdentifier = windowIdentifier;
    window.owningProcessIdentifier = process;
    window.owningApplicationName = std::move(application);
    window.windowTitle = std::move(title);
    window.accessibilityElement =
        AccessibilityWindowElement(SimulatedAccessibility::windowElement(process, 1000 + windowIdentifier));
    window.isMinimized = minimized;
    window.screenFrame = Rect::make(0, 0, 800, 600);
    return window;
}

class FakeWindowEnumerationService final : public WindowEnumerationService {
public:
    std::vector<SwitchableWindow> windows;
    int callCount = 0;
    std::vector<SwitchableWindow> enumerateSwitchableWindows() override {
        ++callCount;
        return windows;
    }
};

// Orders by a configured list of window identifiers (most recent first); unknown windows keep their
// relative order after the known ones.
class FakeRecencyOrdering final : public MostRecentlyUsedWindowOrdering {
public:
    std::vector<WindowIdentifier> recencyOrder;
    std::vector<SwitchableWindow> recordedFocus;
    bool tracking = false;

    void startTracking() override { tracking = true; }
    void stopTracking() override { tracking = false; }
    std::vector<SwitchableWindow> orderedByRecency(std::vector<SwitchableWindow> windows) override {
        std::vector<SwitchableWindow> ordered = std::move(windows);
        auto rank = [&](const SwitchableWindow& window) {
            auto found = std::find(recencyOrder.begin(), recencyOrder.end(), window.windowIdentifier);
            return found == recencyOrder.end() ? recencyOrder.size()
                                               : std::size_t(found - recencyOrder.begin());
        };
        std::stable_sort(ordered.begin(), ordered.end(),
                         [&](const auto& left, const auto& right) { return rank(left) < rank(right); });
        return ordered;
    }
    void recordImmediateFocus(const SwitchableWindow& window) override {
        recordedFocus.push_back(window);
        std::erase(recencyOrder, window.windowIdentifier);
        recencyOrder.insert(recencyOrder.begin(), window.windowIdentifier);
    }
};

class FakeWindowActivationService final : public WindowActivationService {
public:
    std::vector<SwitchableWindow> activated;
    // Called before recording, to let a test observe the order of events.
    std::function<void(const SwitchableWindow&)> onActivate;
    void activateWindow(const SwitchableWindow& window) override {
        if (onActivate) {
            onActivate(window);
        }
        activated.push_back(window);
    }
};

// Records every call as a line ("presentSwitcher 3 @1", "updateSelection 2", "presentLauncher …",
// "dismiss") and keeps what is on screen.
class RecordingOverlayPresenter final : public SwitcherOverlayPresenting {
public:
    std::vector<std::string> calls;
    std::vector<SwitchableWindow> presentedWindows;
    std::ptrdiff_t selectedIndex = -1;
    std::optional<LauncherOverlayPresentation> presentedLauncher;
    bool presented = false;

    bool isPresented() const override { return presented; }
    void presentSwitcher(SharedSwitchableWindows windows, std::ptrdiff_t index) override {
        presentedWindows = windows ? *windows : std::vector<SwitchableWindow>();
        calls.push_back("presentSwitcher " + std::to_string(presentedWindows.size()) + " @" +
                        std::to_string(index));
        selectedIndex = index;
        presentedLauncher.reset();
        presented = true;
    }
    void updateSelection(std::ptrdiff_t index) override {
        calls.push_back("updateSelection " + std::to_string(index));
        selectedIndex = index;
    }
    void presentLauncher(const LauncherOverlayPresentation& presentation) override {
        calls.push_back("presentLauncher " + presentation.modeDisplayName + " \"" + presentation.searchQuery +
                        "\" " + std::to_string(presentation.items.size()) + " @" +
                        std::to_string(presentation.selectedIndex));
        presentedLauncher = presentation;
        presentedWindows.clear();
        presented = true;
    }
    void dismiss() override {
        if (!presented) {
            return;
        }
        calls.push_back("dismiss");
        presented = false;
        presentedWindows.clear();
        presentedLauncher.reset();
    }
};

// Preferences held in memory, observable as the real store is.
class FakePreferencesProvider final : public PreferencesProviding {
public:
    SwitcherPreferences preferences() const override { return value_.get(); }
    void setPreferences(const SwitcherPreferences& preferences) override { value_.set(preferences); }
    Subscription observePreferences(std::function<void(const SwitcherPreferences&)> observer) override {
        return value_.observe(std::move(observer));
    }

private:
    ObservableValue<SwitcherPreferences> value_;
};

} // namespace wendlo::testing

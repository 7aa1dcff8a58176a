#pragma once

#include "app/WendloApplicationDelegate.h"
#include "app/simulation/SimulatedPlatform.h"
#include "app/simulation/SimulationScript.h"
#include "app/simulation/SimulationTranscript.h"
#include "app/simulation/TranscriptOverlayObserver.h"
#include "platform/Expected.h"

#include <QImage>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wendlo {

// Runs the engine, wired as the application wires it, on a simulated desktop, and applies a user's
// actions one at a time. Each action answers what it caused: every log line and each change a person
// would see (the overlay, the frontmost window, the program's own windows opening and closing, the
// alert sound). The program's windows are real Qt windows, drawn offscreen.
//
// The overlay is either a panel that only records (the default, no display needed) or the real Qt
// panel and views (which need a QApplication), so that what it shows can be rendered.
enum class SimulationOverlay { recordingPanel, renderedPanel };

class SimulationRunner {
public:
    explicit SimulationRunner(const Scenario& scenario,
                              SimulationOverlay overlay = SimulationOverlay::recordingPanel);
    ~SimulationRunner();
    SimulationRunner(const SimulationRunner&) = delete;
    SimulationRunner& operator=(const SimulationRunner&) = delete;

    // What launching the application printed.
    std::vector<std::string> launch();
    // The lines one action caused, and whether it could be applied: a failure names why not (an
    // unknown application or window, text the keyboard cannot type). The lines are there either way.
    struct PerformedAction {
        std::vector<std::string> lines;
        Expected<void> outcome;
    };
    PerformedAction perform(const ScriptAction& action);
    std::vector<std::string> terminate();

    SimulatedPlatform& platform() { return platform_; }
    WendloApplicationDelegate& delegate() { return *delegate_; }
    const TranscriptOverlayObserver& overlay() const { return *overlay_; }
    // Whether the overlay changed (content, frame, shown or hidden) since the last call.
    bool takeOverlayChanged();
    // The overlay as it is on screen now, drawn by the real views; a null image when it is hidden or
    // not rendered.
    QImage renderOverlay() const;

    // "APP — TITLE" of the focused window, "APP" when its application shows none, or empty.
    std::string frontmostDescription() const;

    // How long an action waits at most for the previews of the cards it showed: 1 second.
    static constexpr double previewSettlingStep = 0.001;
    static constexpr int previewSettlingSteps = 1000;

    // The virtual key code of a key name, for parsing scripts.
    static std::optional<std::uint16_t> keyCodeNamed(std::string_view name);

private:
    Expected<void> apply(const ScriptAction& action);
    Expected<void> typeText(const std::string& text);
    Expected<void> setPreference(const std::string& key, const std::string& value);
    Expected<void> applySettingsAction(const ScriptAction& action);
    const SimulatedApplication* applicationNamed(const std::string& name) const;
    const SimulatedWindow* windowOf(const SimulatedApplication& application, const std::string& title) const;
    std::vector<std::string> collect(const std::string& frontmostBefore, int beepsBefore);

    SimulatedPlatform platform_;
    std::shared_ptr<SimulationTranscript> transcript_ = std::make_shared<SimulationTranscript>();
    ScopedLogSink logScope_{transcript_};
    std::shared_ptr<TranscriptOverlayObserver> overlay_ =
        std::make_shared<TranscriptOverlayObserver>(transcript_);
    std::vector<InstalledApplicationBundle> installedApplications_;
    std::shared_ptr<WendloApplicationDelegate> delegate_;
    Subscription windowSubscription_;
    std::optional<NotificationObservationToken> didBecomeActiveObserver_;
    Subscription overlaySubscription_;
    bool overlayChanged_ = false;
    Rect lastOverlayFrame_;
    bool lastOverlayPresented_ = false;
};

} // namespace wendlo

#pragma once

#include "app/WendloApplicationDelegate.h"
#include "app/simulation/SimulatedPlatform.h"
#include "app/simulation/SimulationTranscript.h"
#include "app/simulation/TranscriptOverlayPresenter.h"

#include <memory>
#include <string>
#include <vector>

namespace wendlo {

// The one place where the playground chooses the overlay the engine presents through. For now the
// simulation's recording presenter: the playground window's caption shows its line ("cards: Safari —
// Start Page | *Xcode — main.cpp"). The Qt overlay panel takes its place here, and only here.
// FIXME: once the delegate builds the overlay coordinator on the platform's panel factory,
// `configure` sets the Qt panel's factory on the platform, the recording presenter stays on as the
// coordinator's follower (for the caption), and `attach` has nothing left to do.
class PlaygroundOverlay {
public:
    // Before the delegate is made: what the platform hands the engine for its overlay.
    void configure(SimulatedPlatform& platform);
    // What `WendloApplicationDelegate::make` is given.
    std::shared_ptr<SwitcherOverlayPresenting> presenter() const { return presenter_; }
    // After the delegate is made: previews for the cards.
    void attach(WendloApplicationDelegate& delegate);

    // What the overlay shows now, in words; empty when nothing is shown or a real panel shows it.
    std::string caption() const { return presenter_->currentLine(); }
    // The overlay's changes since the last call, in words.
    std::vector<std::string> takeLines() { return transcript_->takeLines(); }

private:
    std::shared_ptr<SimulationTranscript> transcript_ = std::make_shared<SimulationTranscript>();
    std::shared_ptr<TranscriptOverlayPresenter> presenter_ =
        std::make_shared<TranscriptOverlayPresenter>(transcript_);
};

} // namespace wendlo

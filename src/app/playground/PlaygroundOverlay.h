#pragma once

#include "app/simulation/SimulatedPlatform.h"
#include "app/simulation/SimulationTranscript.h"
#include "app/simulation/TranscriptOverlayPresenter.h"

#include <memory>
#include <string>
#include <vector>

namespace wendlo {

// The one place where the playground chooses the overlay the engine presents through: the Qt overlay
// panel and views, built by the delegate's overlay coordinator from the platform's panel factory,
// and after it the simulation's recording presenter as the coordinator's follower, whose line
// ("cards: Safari — Start Page | *Xcode — main.cpp") the playground window's caption shows. The
// follower asks for no previews: the coordinator asks for those the panel shows.
class PlaygroundOverlay {
public:
    // Before the delegate is made: the Qt panel's factory on the platform.
    void configure(SimulatedPlatform& platform);
    // The coordinator's follower, given to `WendloApplicationDelegate::make`.
    std::shared_ptr<SwitcherOverlayPresenting> presenter() const { return presenter_; }

    // What the overlay shows now, in words; empty when nothing is shown.
    std::string caption() const { return presenter_->currentLine(); }
    // The overlay's changes since the last call, in words.
    std::vector<std::string> takeLines() { return transcript_->takeLines(); }

private:
    std::shared_ptr<SimulationTranscript> transcript_ = std::make_shared<SimulationTranscript>();
    std::shared_ptr<TranscriptOverlayPresenter> presenter_ =
        std::make_shared<TranscriptOverlayPresenter>(transcript_);
};

} // namespace wendlo

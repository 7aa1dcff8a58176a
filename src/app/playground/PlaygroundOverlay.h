#pragma once

#include "app/simulation/SimulatedPlatform.h"
#include "app/simulation/SimulationTranscript.h"
#include "app/simulation/TranscriptOverlayObserver.h"

#include <memory>
#include <string>
#include <vector>

namespace wendlo {

// The one place where the playground chooses the overlay the engine presents through: the Qt overlay
// panel and views, built by the delegate's overlay coordinator from the platform's panel factory,
// and the simulation's transcript as an observer of the coordinator, whose line
// ("cards: Safari — Start Page | *Xcode — main.cpp") the playground window's caption shows. The
// observer asks for no previews: the coordinator asks for those the panel shows.
class PlaygroundOverlay {
public:
    // Before the delegate is made: the Qt panel's factory on the platform.
    void configure(SimulatedPlatform& platform);
    // Once the delegate is made: the transcript observes its overlay.
    void observe(SwitcherOverlayCoordinator& coordinator) { coordinator.addObserver(observer_); }

    // What the overlay shows now, in words; empty when nothing is shown.
    std::string caption() const { return observer_->currentLine(); }
    // The overlay's changes since the last call, in words.
    std::vector<std::string> takeLines() { return transcript_->takeLines(); }

private:
    std::shared_ptr<SimulationTranscript> transcript_ = std::make_shared<SimulationTranscript>();
    std::shared_ptr<TranscriptOverlayObserver> observer_ =
        std::make_shared<TranscriptOverlayObserver>(transcript_);
};

} // namespace wendlo

#pragma once

#include "app/simulation/SimulationTranscript.h"
#include "switcher/SwitcherCore.h"

#include <memory>

namespace wendlo {

// Stands in for the overlay in a simulation: keeps what is on screen and writes to the transcript
// what a person would see each time it changes:
//   cards: Safari — Start Page | *Xcode — main.cpp
//   launcher: [Windows] "fli" | *Flight status — Safari
//   dismissed
class TranscriptOverlayPresenter final : public SwitcherOverlayPresenting {
public:
    explicit TranscriptOverlayPresenter(std::shared_ptr<SimulationTranscript> transcript)
        : transcript_(std::move(transcript)) {}

    bool isPresented() const override { return presented_; }
    void presentSwitcher(const std::vector<SwitchableWindow>& windows, std::ptrdiff_t selectedIndex) override;
    void updateSelection(std::ptrdiff_t selectedIndex) override;
    void presentLauncher(const LauncherOverlayPresentation& presentation) override;
    void dismiss() override;

    // The line describing what is on screen now; empty when nothing is.
    std::string currentLine() const;

private:
    void show(std::string line);

    std::shared_ptr<SimulationTranscript> transcript_;
    bool presented_ = false;
    std::vector<SwitchableWindow> windows_;
    std::ptrdiff_t selectedIndex_ = 0;
    std::optional<LauncherOverlayPresentation> launcher_;
    std::string lastLine_;
};

} // namespace wendlo

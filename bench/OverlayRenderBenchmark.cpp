// From an overlay call to the frame the panel painted, offscreen, after the panel's warm-up: the
// real coordinator, Qt panel and views, with fonts and glyph caches loaded at start as the program
// loads them.
#include "overlay/NoThumbnailCaptureService.h"
#include "overlay/SwitcherOverlayCoordinator.h"
#include "overlay/views/QtOverlayPanelFactory.h"
#include "overlay/views/SwitcherOverlayView.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace wendlo {
namespace {

// Times three kinds of overlay call up to the paint that follows them, each in its own benchmark
// with its own Overlay. The shared pattern is to read the view's paint count, make the call on the
// coordinator, then pump Qt events until the count moves. The count has to be read before the
// call, since a paint made during the call would otherwise be missed and waited for again. Window
// lists are built ahead of the loops, and launcher items with the timer paused, so the figures
// leave out the making of test data.
struct OneScreen final : Screens, PointerLocation {
    // The second rectangle starts 37 down and is 945 high, so both end at 982.
    ScreenDescription screen{Rect::make(0, 0, 1512, 982), Rect::make(0, 37, 1512, 945), 1};
    std::vector<ScreenDescription> screens() const override { return {screen}; }
    std::optional<ScreenDescription> mainScreen() const override { return screen; }
    Point mouseLocation() const override { return {700, 400}; }
};

// Keeps the value in memory and notifies nobody: the subscription is empty, so a changed value is
// seen only by the next call of preferences().
struct DefaultPreferences final : PreferencesProviding {
    SwitcherPreferences value;
    SwitcherPreferences preferences() const override { return value; }
    void setPreferences(const SwitcherPreferences& preferences) override { value = preferences; }
    Subscription observePreferences(std::function<void(const SwitcherPreferences&)>) override { return {}; }
};

// Identifiers start at 1 and the windows rotate over processes 100 to 106. Index 9, for example,
// gives identifier 10 in process 102, "Application 2", minimised because 9 % 5 is 4.
std::vector<SwitchableWindow> windows(std::int64_t count) {
    std::vector<SwitchableWindow> result;
    for (std::int64_t index = 0; index < count; ++index) {
        SwitchableWindow window;
        window.windowIdentifier = WindowIdentifier(index + 1);
        window.owningProcessIdentifier = ProcessIdentifier(100 + index % 7);
        window.owningApplicationName = "Application " + std::to_string(index % 7);
        window.windowTitle = "Document " + std::to_string(index + 1) + " — a title of ordinary length";
        window.isMinimized = index % 5 == 4;
        result.push_back(std::move(window));
    }
    return result;
}

struct Overlay {
    Overlay() {
        auto screens = std::make_shared<OneScreen>();
        const Rect area = screens->screen.frame;
        // One OneScreen object is passed twice, as the screens and as the pointer location. The
        // area is captured by value, so the callback does not depend on this constructor's locals.
        coordinator = std::make_shared<SwitcherOverlayCoordinator>(
            std::make_shared<NoThumbnailCaptureService>(), std::make_shared<DefaultPreferences>(), screens,
            screens, qtOverlayPanelFactory(nullptr, [area] { return area; }));
        view = switcherOverlayViewOf(coordinator->panel());
    }
    std::shared_ptr<SwitcherOverlayCoordinator> coordinator;
    SwitcherOverlayView* view = nullptr;
};

// Runs the event loop until the panel has painted a frame: a panel ordered in is drawn once the
// window system reports it exposed, as in the running program.
void waitForPaintedFrame(const Overlay& overlay, int paintsBefore) {
    // A count that has already moved ends the loop before any event is processed. The limit of
    // 1000 passes keeps a panel that does not paint from hanging the benchmark.
    for (int pass = 0; pass < 1000 && overlay.view->paintCount() == paintsBefore; ++pass) {
        QCoreApplication::processEvents();
    }
}

void presentSwitcherToPaintedFrame(benchmark::State& state) {
    Overlay overlay;
    const SharedSwitchableWindows list = shareSwitchableWindows(windows(state.range(0)));
    for (auto _ : state) {
        const int paints = overlay.view->paintCount();
        overlay.coordinator->presentSwitcher(list, 1);
        waitForPaintedFrame(overlay, paints);
        // Dismissing is left out of the timing, and its pending events are processed here so that
        // they do not run inside the next timed presentation.
        state.PauseTiming();
        overlay.coordinator->dismiss();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(presentSwitcherToPaintedFrame)->Arg(20)->Arg(100)->Arg(5000)->Unit(benchmark::kMillisecond);

void updateSelectionToRepaintedFrame(benchmark::State& state) {
    Overlay overlay;
    const SharedSwitchableWindows list = shareSwitchableWindows(windows(state.range(0)));
    overlay.coordinator->presentSwitcher(list, 1);
    QCoreApplication::processEvents();
    std::ptrdiff_t selection = 1;
    for (auto _ : state) {
        const int paints = overlay.view->paintCount();
        // With 20 windows the selection runs 2, 3 and so on to 19, then 0 and 1, so each step
        // differs from the last and gives the view something to repaint. That needs at least two
        // windows, and an empty list would divide by zero.
        selection = (selection + 1) % std::ptrdiff_t(list->size());
        overlay.coordinator->updateSelection(selection);
        QCoreApplication::processEvents();
        waitForPaintedFrame(overlay, paints);
    }
}
BENCHMARK(updateSelectionToRepaintedFrame)->Arg(20)->Unit(benchmark::kMillisecond);

void presentLauncherPerKeystroke(benchmark::State& state) {
    Overlay overlay;
    LauncherOverlayPresentation presentation{"Windows", "Search windows", "", {}, 0};
    const std::string typed = "release notes for the next version";
    std::size_t keystroke = 0;
    overlay.coordinator->presentLauncher(presentation);
    for (auto _ : state) {
        state.PauseTiming();
        // The text has 34 characters, so the query grows from 1 to 33 of them and then starts
        // again from empty.
        keystroke = (keystroke + 1) % typed.size();
        presentation.searchQuery = typed.substr(0, keystroke);
        presentation.items.clear();
        // The list shrinks from 8 items to 1 and is never empty, which the modulo for the selected
        // index relies on. Keystroke 1 gives 7 items with index 1 selected; keystroke 7 gives one
        // item with index 0.
        for (std::size_t item = 0; item < 8 - keystroke % 8; ++item) {
            presentation.items.push_back({"w" + std::to_string(item),
                                          "Window " + std::to_string(item) + " " + presentation.searchQuery,
                                          std::string("Safari"), nullptr});
        }
        presentation.selectedIndex = std::ptrdiff_t(keystroke % presentation.items.size());
        const int paints = overlay.view->paintCount();
        state.ResumeTiming();
        overlay.coordinator->presentLauncher(presentation);
        waitForPaintedFrame(overlay, paints);
    }
}
BENCHMARK(presentLauncherPerKeystroke)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace wendlo

int main(int argc, char** argv) {
    // Qt chooses its platform plugin when the application object is constructed, so this must come
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // QApplication has by now removed the arguments it recognises from argc and argv, leaving the
    // rest for the benchmark library.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

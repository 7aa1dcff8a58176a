#pragma once

#include "app/playground/PlaygroundKeyMap.h"
#include "platform/Geometry.h"
#include "platform/Observable.h"
#include "platform/simulated/SimulatedDesktop.h"
#include "platform/simulated/SimulatedKeyboard.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wendlo {

// How the simulated desktop's points land in the window: widget = desktop × scale + offset.
struct PlaygroundViewport {
    double scale = 1;
    double offsetX = 0;
    double offsetY = 0;

    QRectF toWidget(Rect rect) const;
    Point toDesktop(QPointF point) const;
    // The largest scale that shows all of `desktop` inside `area`, centred in it.
    static PlaygroundViewport fitting(Rect desktop, QRectF area);
};

// A minimised window's place in the Dock strip, in desktop points.
struct PlaygroundDockTile {
    WindowIdentifier windowIdentifier = 0;
    Rect frame;
};

// One window that shows the simulated desktop and lends it the person's keyboard and mouse: screens
// scaled to fit, windows back to front in their layers with title and owner, the focused window
// outlined, minimised windows in a Dock strip, the frontmost application in the menu bar, and a
// caption line (what the overlay shows, until it has a window of its own). Keys typed here are
// pressed and released on the simulated keyboard (see `simulatedKeyCodeFor`); Qt's auto-repeat
// becomes the keyboard's repeats; a click on a window brings it to the front as a click does on the
// desktop. Keys still held when the window loses the keyboard are released, so that no modifier
// stays down on the simulated desktop while the person types elsewhere.
//
// Repaints whenever the desktop reports a change and, for changes it does not report (a window
// raised behind another application's), whenever `refresh` sees the picture would differ.
class PlaygroundWindow final : public QWidget {
public:
    static constexpr int margin = 12;
    static constexpr int captionHeight = 28;
    static constexpr double dockTileWidth = 96;
    static constexpr double dockTileHeight = 60;
    static constexpr double dockTileSpacing = 10;

    PlaygroundWindow(std::shared_ptr<SimulatedDesktop> desktop, std::shared_ptr<SimulatedKeyboard> keyboard,
                     NativeScanCodes scanCodes, QWidget* parent = nullptr);
    ~PlaygroundWindow() override;

    // Runs before each key or click reaches the desktop, to bring virtual time up to now.
    void setBeforeInput(std::function<void()> beforeInput) { beforeInput_ = std::move(beforeInput); }
    // Runs after each key or click, to let the engine react at once.
    void setAfterInput(std::function<void()> afterInput) { afterInput_ = std::move(afterInput); }
    void setCaption(std::function<std::string()> caption) { caption_ = std::move(caption); }
    // Runs once the person has closed the window.
    void setOnClosed(std::function<void()> onClosed) { onClosed_ = std::move(onClosed); }
    // Schedules a repaint when the desktop or the caption differ from what was painted last.
    void refresh();

    // The union of the screens' frames, in desktop points.
    Rect desktopBounds() const;
    PlaygroundViewport viewport() const;
    std::vector<PlaygroundDockTile> dockTiles() const;
    void releaseHeldKeys();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // What a paint shows, to tell whether the next one would differ.
    struct Picture {
        struct Window {
            WindowIdentifier windowIdentifier;
            bool isMinimized;
            Rect bounds;
            std::string title;
            friend bool operator==(const Window&, const Window&) = default;
        };
        std::vector<Window> windows; // front to back
        std::optional<WindowIdentifier> focusedWindow;
        std::optional<ProcessIdentifier> frontmostProcess;
        std::string caption;
        friend bool operator==(const Picture&, const Picture&) = default;
    };

    void handleKey(const QKeyEvent& event);
    Picture picture() const;
    std::string captionText() const;

    std::shared_ptr<SimulatedDesktop> desktop_;
    std::shared_ptr<SimulatedKeyboard> keyboard_;
    NativeScanCodes scanCodes_;
    std::function<void()> beforeInput_;
    std::function<void()> afterInput_;
    std::function<std::string()> caption_;
    std::function<void()> onClosed_;
    // The simulated key each physical key of the person's keyboard holds down, by that key's identity
    // (scan code, or Qt key where there is none): the release must let go of what the press pressed,
    // whatever the modifiers made of the key meanwhile.
    std::map<std::uint64_t, std::int64_t> heldKeys_;
    Picture painted_;
    Subscription changes_;
};

} // namespace wendlo

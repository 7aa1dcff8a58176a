/*
 * Shows the simulated desktop scaled into a widget and feeds the person's keys and clicks back to
 * it. Painting and hit testing compute the same viewport, dock tiles and window order, so a click
 * lands on what is seen. Key, click and focus-loss handling call the before-input hook, change the
 * simulation, call the after-input hook and then refresh. A repaint follows either a change the
 * desktop reports or a difference from the last painted picture.
 */
#include "app/playground/PlaygroundWindow.h"

#include "platform/simulated/KeyboardLayout.h"
#include "platform/simulated/SimulatedScreenCapture.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <limits>

namespace wendlo {

namespace {

const QColor wallpaperTop(38, 52, 86);
const QColor wallpaperBottom(84, 62, 110);
const QColor menuBarColour(236, 236, 238, 230);
const QColor dockColour(255, 255, 255, 70);
const QColor focusColour(10, 132, 255);
const QColor captionColour(28, 28, 30);

// The length is passed along because a string_view need not end in a null character.
QString qtText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Windows in the order they are painted: by layer, and back to front within a layer.
std::vector<const SimulatedWindow*> windowsBackToFront(const SimulatedDesktop& desktop) {
    // The desktop lists its front window first, so the walk runs in reverse. Minimised and fully
    // transparent windows are left out, which also keeps them from taking clicks.
    std::vector<const SimulatedWindow*> windows;
    const auto inOrder = desktop.windowsInOrder();
    for (auto window = inOrder.rbegin(); window != inOrder.rend(); ++window) {
        if (!(*window)->isMinimized && (*window)->alpha > 0) {
            windows.push_back(*window);
        }
    }
    // The sort must be stable to keep the order within a layer. Listed front to back as A (layer
    // 0), M (layer 25), B (layer 0), the windows are collected as B, M, A and sorted to B, A, M.
    // Desktop elements count as the lowest layer, whatever their own says.
    std::stable_sort(
        windows.begin(), windows.end(), [](const SimulatedWindow* left, const SimulatedWindow* right) {
            const auto layer = [](const SimulatedWindow* window) {
                return window->isDesktopElement ? std::numeric_limits<std::int64_t>::min() : window->layer;
            };
            return layer(left) < layer(right);
        });
    return windows;
}

// Renders at device pixels to stay sharp: a frame 300 wide at a pixel ratio of 2 asks for 600
// pixels. Tiny frames still ask for at least one pixel each way. Without content nothing is drawn
// here, and paintWindow still adds its border.
void paintContent(QPainter& painter, const SimulatedWindow& window, const QRectF& frame, double pixelRatio) {
    const int pixelWidth = std::max(1, static_cast<int>(std::lround(frame.width() * pixelRatio)));
    const int pixelHeight = std::max(1, static_cast<int>(std::lround(frame.height() * pixelRatio)));
    const ImageReference content = SimulatedScreenCapture::renderContent(window, pixelWidth, pixelHeight);
    if (!content) {
        return;
    }
    // The QImage borrows the pixel buffer without copying it, so `content` must live until the
    // image is drawn. Rows are packed at four bytes a pixel.
    const QImage image(content->rgbaPixels.data(), content->pixelWidth, content->pixelHeight,
                       content->pixelWidth * 4, QImage::Format_RGBA8888);
    painter.drawImage(frame, image);
}

// Draws both desktop windows and dock tiles. The frame is in widget coordinates, so the size
// limits below apply after scaling, and shrinking the playground can hide the words. The painter's
// font, pen and brush are left changed, so callers set their own before drawing more.
void paintWindow(QPainter& painter, const SimulatedWindow& window, const SimulatedApplication* owner,
                 const QRectF& frame, double pixelRatio) {
    paintContent(painter, window, frame, pixelRatio);
    painter.setPen(QPen(QColor(0, 0, 0, 140), 1));
    painter.setBrush(Qt::NoBrush);
    // Half a unit inwards keeps the one-unit pen inside the frame.
    painter.drawRect(frame.adjusted(0.5, 0.5, -0.5, -0.5));
    // Status items and the like are too small to carry words.
    if (frame.height() < 40 || frame.width() < 60) {
        return;
    }
    // Over the content's own title bar (a twelfth of its height), made tall enough to read.
    const double titleBarHeight = std::max(14.0, frame.height() / 12);
    const QRectF titleBar(frame.left(), frame.top(), frame.width(), titleBarHeight);
    painter.fillRect(titleBar, QColor(0, 0, 0, 120));
    QFont font = painter.font();
    // A frame 120 high has a twelfth of 10, raised to a bar of 14 and text of 8 pixels. One 480
    // high has a bar of 40, but its text is worked out from 24 and stays at 14.
    font.setPixelSize(static_cast<int>(std::min(titleBarHeight, 24.0) * 0.6));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QRectF titleArea = titleBar.adjusted(8, 0, -8, 0);
    painter.drawText(titleArea, Qt::AlignCenter,
                     painter.fontMetrics().elidedText(qtText(window.title), Qt::ElideRight,
                                                      static_cast<int>(titleArea.width())));
    const QString ownerName =
        owner && owner->localizedName ? qtText(*owner->localizedName) : QStringLiteral("?");
    // An eighth of the height within limits: 120 gives 15 pixels, while 480 would give 60 and is
    // held to 28.
    font.setPixelSize(static_cast<int>(std::clamp(frame.height() / 8, 11.0, 28.0)));
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255, 220));
    painter.drawText(
        frame.adjusted(8, titleBarHeight, -8, 0), Qt::AlignCenter,
        painter.fontMetrics().elidedText(ownerName, Qt::ElideRight, static_cast<int>(frame.width() - 16)));
}

// Names a physical key so that its release finds its press. Bit 32 marks scan codes, keeping them
// apart from Qt keys: scan code 38 becomes 0x100000026. The scan code is preferred because the Qt
// key can change in between, as when Shift is let go before the digit typed with it.
std::uint64_t keyIdentity(const QKeyEvent& event) {
    // Scan codes and Qt keys never meet: a key has a scan code on one platform and none on another.
    return event.nativeScanCode() != 0 ? (std::uint64_t(1) << 32) | event.nativeScanCode()
                                       : static_cast<std::uint64_t>(event.key());
}

} // namespace

QRectF PlaygroundViewport::toWidget(Rect rect) const {
    return QRectF(rect.minX() * scale + offsetX, rect.minY() * scale + offsetY, rect.width() * scale,
                  rect.height() * scale);
}

// The exact inverse of toWidget; it divides by the scale, which must not be zero.
Point PlaygroundViewport::toDesktop(QPointF point) const {
    return Point{(point.x() - offsetX) / scale, (point.y() - offsetY) / scale};
}

// Uses the smaller of the two ratios, so the whole desktop fits undistorted, and centres it. A
// 1440 by 900 desktop in a 720 by 600 area has ratios of 0.5 and 0.67; at 0.5 it is drawn 720 by
// 450, with 75 left above and below.
PlaygroundViewport PlaygroundViewport::fitting(Rect desktop, QRectF area) {
    if (desktop.width() <= 0 || desktop.height() <= 0 || area.width() <= 0 || area.height() <= 0) {
        // An empty desktop or area gets a scale of 1, so toDesktop never divides by zero.
        return {1, area.left() - desktop.minX(), area.top() - desktop.minY()};
    }
    const double scale = std::min(area.width() / desktop.width(), area.height() / desktop.height());
    return {scale, area.left() + (area.width() - desktop.width() * scale) / 2 - desktop.minX() * scale,
            area.top() + (area.height() - desktop.height() * scale) / 2 - desktop.minY() * scale};
}

PlaygroundWindow::PlaygroundWindow(std::shared_ptr<SimulatedDesktop> desktop,
                                   std::shared_ptr<SimulatedKeyboard> keyboard, NativeScanCodes scanCodes,
                                   QWidget* parent)
    : QWidget(parent), desktop_(std::move(desktop)), keyboard_(std::move(keyboard)), scanCodes_(scanCodes) {
    setWindowTitle(QStringLiteral("Wendlo Playground"));
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(480, 320);
    const Rect bounds = desktopBounds();
    // Opens at three quarters of the desktop's size plus margins and caption, but no smaller than
    // the minimum set above.
    resize(static_cast<int>(std::max(480.0, bounds.width() * 0.75 + 2 * margin)),
           static_cast<int>(std::max(320.0, bounds.height() * 0.75 + 2 * margin + captionHeight)));
    // update() only schedules a paint, so a burst of changes is merged into one.
    changes_ = desktop_->observeChanges([this](const DesktopChange&) { update(); });
}

PlaygroundWindow::~PlaygroundWindow() = default;

// The rectangle around all screens. It need not start at zero: a screen from -1920 to 0 beside one
// from 0 to 1440 gives a left edge of -1920 and a width of 3360. With no screens, a unit square
// keeps the size from being zero.
Rect PlaygroundWindow::desktopBounds() const {
    const auto& screens = desktop_->screens();
    if (screens.empty()) {
        return Rect::make(0, 0, 1, 1);
    }
    double left = screens.front().frame.minX(), top = screens.front().frame.minY();
    double right = screens.front().frame.maxX(), bottom = screens.front().frame.maxY();
    for (const SimulatedScreen& screen : screens) {
        left = std::min(left, screen.frame.minX());
        top = std::min(top, screen.frame.minY());
        right = std::max(right, screen.frame.maxX());
        bottom = std::max(bottom, screen.frame.maxY());
    }
    return Rect::make(left, top, right - left, bottom - top);
}

// Computed anew from the current widget size at each call, so a resize needs no bookkeeping.
PlaygroundViewport PlaygroundWindow::viewport() const {
    const QRectF area(margin, margin, width() - 2 * margin, height() - 2 * margin - captionHeight);
    return PlaygroundViewport::fitting(desktopBounds(), area);
}

// Lays out one tile for each minimised window, in desktop coordinates. Nothing is stored: painting
// and clicking both call this and get the same tiles while the desktop is unchanged.
std::vector<PlaygroundDockTile> PlaygroundWindow::dockTiles() const {
    std::vector<WindowIdentifier> minimised;
    for (const SimulatedWindow* window : desktop_->windowsInOrder()) {
        if (window->isMinimized) {
            minimised.push_back(window->windowIdentifier);
        }
    }
    if (minimised.empty() || desktop_->screens().empty()) {
        return {};
    }
    // The strip sits at the bottom of the primary screen, where the Dock is.
    const Rect screen = desktop_->screens().front().frame;
    // Gaps lie only between tiles, so one spacing is taken off: three tiles need three widths and
    // two gaps.
    const double stripWidth =
        static_cast<double>(minimised.size()) * (dockTileWidth + dockTileSpacing) - dockTileSpacing;
    double x = screen.midX() - stripWidth / 2;
    const double y = screen.maxY() - dockTileHeight - dockTileSpacing;
    std::vector<PlaygroundDockTile> tiles;
    for (WindowIdentifier identifier : minimised) {
        tiles.push_back({identifier, Rect::make(x, y, dockTileWidth, dockTileHeight)});
        x += dockTileWidth + dockTileSpacing;
    }
    return tiles;
}

std::string PlaygroundWindow::captionText() const {
    std::string caption = caption_ ? caption_() : std::string();
    return caption.empty() ? "Alt stands for Option, Super for Command. Close this window to quit." : caption;
}

// Copies what refresh compares, titles included, so that later changes to the desktop cannot alter
// the stored picture. A window's layer or content is not copied, so a change in that alone does
// not make refresh repaint.
PlaygroundWindow::Picture PlaygroundWindow::picture() const {
    Picture picture;
    for (const SimulatedWindow* window : desktop_->windowsInOrder()) {
        picture.windows.push_back(
            {window->windowIdentifier, window->isMinimized, window->bounds, std::string(window->title)});
    }
    picture.focusedWindow = desktop_->focusedWindowIdentifier();
    picture.frontmostProcess = desktop_->frontmostProcessIdentifier();
    picture.caption = captionText();
    return picture;
}

// Called after input and by the session after its steps, so the comparison spares a repaint when
// nothing visible has moved.
void PlaygroundWindow::refresh() {
    if (picture() != painted_) {
        update();
    }
}

// Paints from back to front: wallpaper, windows up to layer 0, the menu bar, higher layers, the
// dock strip and last the caption.
void PlaygroundWindow::paintEvent(QPaintEvent*) {
    // Taken before drawing, so refresh compares against the state this paint shows.
    painted_ = picture();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), QColor(18, 18, 20));
    const PlaygroundViewport view = viewport();
    const double pixelRatio = devicePixelRatioF();

    for (const SimulatedScreen& screen : desktop_->screens()) {
        const QRectF frame = view.toWidget(screen.frame);
        QLinearGradient wallpaper(frame.topLeft(), frame.bottomLeft());
        wallpaper.setColorAt(0, wallpaperTop);
        wallpaper.setColorAt(1, wallpaperBottom);
        painter.fillRect(frame, wallpaper);
    }
    painter.save();
    // Clips to the screens, so a window hanging over an edge does not spill into the margin.
    QPainterPath screensArea;
    for (const SimulatedScreen& screen : desktop_->screens()) {
        screensArea.addRect(view.toWidget(screen.frame));
    }
    painter.setClipPath(screensArea);

    const std::vector<const SimulatedWindow*> windows = windowsBackToFront(*desktop_);
    const auto focused = desktop_->focusedWindowIdentifier();
    // Run twice, below and above the menu bar. Desktop elements belong to the first pass even if
    // their layer is above 0.
    auto paintLayers = [&](bool aboveMenuBar) {
        for (const SimulatedWindow* window : windows) {
            if ((window->layer > 0 && !window->isDesktopElement) != aboveMenuBar) {
                continue;
            }
            const QRectF frame = view.toWidget(window->bounds);
            paintWindow(painter, *window, desktop_->application(window->owningProcessIdentifier), frame,
                        pixelRatio);
            // Outlined as it is painted, so that windows in front of it cover the outline too.
            if (window->windowIdentifier == focused) {
                painter.setPen(QPen(focusColour, 3));
                painter.setBrush(Qt::NoBrush);
                // The inset is half the pen's width of 3, which keeps the outline within the
                // window's frame.
                painter.drawRect(frame.adjusted(1.5, 1.5, -1.5, -1.5));
            }
        }
    };
    paintLayers(false);

    if (!desktop_->screens().empty()) {
        const SimulatedScreen& primary = desktop_->screens().front();
        // The bar's height is what the visible frame leaves free at the top: a frame starting at 0
        // with a visible frame from 25 gives 25. A screen that leaves nothing free gets no bar.
        const double menuBarHeight = primary.visibleFrame.minY() - primary.frame.minY();
        if (menuBarHeight > 0) {
            const QRectF menuBar = view.toWidget(
                Rect::make(primary.frame.minX(), primary.frame.minY(), primary.frame.width(), menuBarHeight));
            painter.fillRect(menuBar, menuBarColour);
            const auto frontmost = desktop_->frontmostProcessIdentifier();
            const SimulatedApplication* application = frontmost ? desktop_->application(*frontmost) : nullptr;
            if (application && application->localizedName) {
                QFont font = painter.font();
                font.setPixelSize(std::max(9, static_cast<int>(menuBar.height() * 0.5)));
                font.setBold(true);
                painter.setFont(font);
                painter.setPen(Qt::black);
                painter.drawText(menuBar.adjusted(12, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                                 qtText(*application->localizedName));
            }
        }
    }
    // Comes after the bar, so that status items in higher layers are not covered by it.
    paintLayers(true);

    const std::vector<PlaygroundDockTile> tiles = dockTiles();
    if (!tiles.empty()) {
        const Rect first = tiles.front().frame, last = tiles.back().frame;
        // Half a spacing is added on each side of the tiles, which makes the strip one spacing
        // larger both ways.
        const QRectF strip = view.toWidget(
            Rect::make(first.minX() - dockTileSpacing / 2, first.minY() - dockTileSpacing / 2,
                       last.maxX() - first.minX() + dockTileSpacing, dockTileHeight + dockTileSpacing));
        painter.setPen(Qt::NoPen);
        painter.setBrush(dockColour);
        painter.drawRoundedRect(strip, 6, 6);
        for (const PlaygroundDockTile& tile : tiles) {
            if (const SimulatedWindow* window = desktop_->window(tile.windowIdentifier)) {
                paintWindow(painter, *window, desktop_->application(window->owningProcessIdentifier),
                            view.toWidget(tile.frame), pixelRatio);
            }
        }
    }

    // Lifts the clip, which would otherwise cut away the caption below the screens.
    painter.restore();

    const QRectF caption(0, height() - captionHeight, width(), captionHeight);
    painter.fillRect(caption, captionColour);
    QFont font = painter.font();
    font.setPixelSize(13);
    font.setBold(false);
    painter.setFont(font);
    painter.setPen(QColor(235, 235, 240));
    painter.drawText(
        caption.adjusted(margin, 0, -margin, 0), Qt::AlignVCenter | Qt::AlignLeft,
        painter.fontMetrics().elidedText(qtText(painted_.caption), Qt::ElideRight, width() - 2 * margin));
}

// Keys are caught here because QWidget::event would use Tab and Backtab to move focus before any
// key handler saw them.
bool PlaygroundWindow::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Every key belongs to the simulated keyboard, Tab included: nothing here moves focus.
        handleKey(static_cast<const QKeyEvent&>(*event));
        return true;
    case QEvent::ShortcutOverride:
        // Accepting the override makes Qt deliver the key as an ordinary press instead of
        // triggering a shortcut with it.
        event->accept();
        return true;
    case QEvent::WindowDeactivate:
        // Once another window is active, the releases go there; without this, an Alt held while
        // switching away would stay down on the simulated keyboard.
        releaseHeldKeys();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// heldKeys_ maps each physical key that is down to the simulated key it pressed. Several physical
// keys may share one simulated key, which is pressed with the first of them and released with the
// last. The hooks run even when the event changes nothing.
void PlaygroundWindow::handleKey(const QKeyEvent& event) {
    const std::uint64_t identity = keyIdentity(event);
    const bool press = event.type() == QEvent::KeyPress;
    if (beforeInput_) {
        beforeInput_();
    }
    if (press) {
        const auto held = heldKeys_.find(identity);
        if (held != heldKeys_.end()) {
            // A press of a key already down is the display server's auto-repeat, flagged or not.
            keyboard_->repeat(held->second);
        } else if (!event.isAutoRepeat()) {
            // Reached only by a fresh press. An auto-repeat of a key not held here, such as one
            // already let go by releaseHeldKeys, is dropped rather than taken as a new press.
            const auto keyCode = simulatedKeyCodeFor(
                {event.key(), static_cast<std::uint32_t>(event.nativeScanCode())}, scanCodes_);
            if (keyCode) {
                const bool alreadyDown = keyboard_->isDown(*keyCode);
                // Recorded even if the simulated key is already down, so that the release can tell
                // that another physical key still holds it.
                heldKeys_.emplace(identity, *keyCode);
                if (!alreadyDown) {
                    keyboard_->press(*keyCode);
                }
            }
        }
    } else if (!event.isAutoRepeat()) {
        // Auto-repeat releases never get here, since X11 may report a held key as pairs of release
        // and press. A release without a recorded press is ignored.
        const auto held = heldKeys_.find(identity);
        if (held != heldKeys_.end()) {
            const std::int64_t keyCode = held->second;
            // Erased before the search below, or the key would find itself and never be released.
            // With both Shifts down, letting the left one go releases nothing; letting the right
            // one go then does.
            heldKeys_.erase(held);
            // Left and right Shift are one key on the simulated keyboard: it is up when both are.
            const bool stillHeld =
                std::any_of(heldKeys_.begin(), heldKeys_.end(),
                            [keyCode](const auto& entry) { return entry.second == keyCode; });
            if (!stillHeld) {
                keyboard_->release(keyCode);
            }
        }
    }
    if (afterInput_) {
        afterInput_();
    }
    refresh();
}

// Lets go of whatever is still held when the window is deactivated or closed.
void PlaygroundWindow::releaseHeldKeys() {
    if (heldKeys_.empty()) {
        return;
    }
    if (beforeInput_) {
        beforeInput_();
    }
    // Each simulated key is listed once, so two held Shift keys give one release.
    std::vector<std::int64_t> keyCodes;
    for (const auto& [identity, keyCode] : heldKeys_) {
        if (std::find(keyCodes.begin(), keyCodes.end(), keyCode) == keyCodes.end()) {
            keyCodes.push_back(keyCode);
        }
    }
    // Emptied before the releases are sent; a physical release that arrives later finds no entry
    // and is ignored.
    heldKeys_.clear();
    // Ordinary keys first, modifiers last, as fingers leave a chord.
    std::stable_partition(keyCodes.begin(), keyCodes.end(),
                          [](std::int64_t keyCode) { return KeyboardLayout::modifierFlag(keyCode) == 0; });
    // For Command and Tab held together, Tab goes up first and Command after it.
    for (std::int64_t keyCode : keyCodes) {
        keyboard_->release(keyCode);
    }
    if (afterInput_) {
        afterInput_();
    }
    refresh();
}

void PlaygroundWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (beforeInput_) {
        beforeInput_();
    }
    // Worked out after the hook, because catching up with time may have changed the desktop under
    // the pointer.
    const Point point = viewport().toDesktop(event->position());
    std::optional<WindowIdentifier> clicked;
    // Dock tiles are tried first, as they are painted over the windows.
    for (const PlaygroundDockTile& tile : dockTiles()) {
        if (tile.frame.contains(point)) {
            clicked = tile.windowIdentifier;
        }
    }
    if (!clicked) {
        // Only ordinary windows take a click to the front; the menu bar's items and the Dock do not.
        const std::vector<const SimulatedWindow*> windows = windowsBackToFront(*desktop_);
        // Walks the paint order backwards, so the frontmost window under the pointer is found
        // first.
        for (auto window = windows.rbegin(); window != windows.rend() && !clicked; ++window) {
            if ((*window)->bounds.contains(point)) {
                // The click stops at this window instead of falling through to an ordinary one
                // behind it.
                if ((*window)->layer != 0 || (*window)->isDesktopElement) {
                    break;
                }
                clicked = (*window)->windowIdentifier;
            }
        }
    }
    if (clicked) {
        desktop_->focusWindow(*clicked);
    }
    if (afterInput_) {
        afterInput_();
    }
    refresh();
}

// Keys go up first, while the input hooks can still run the work this causes; the closed callback
// comes last, after Qt has handled the event.
void PlaygroundWindow::closeEvent(QCloseEvent* event) {
    releaseHeldKeys();
    QWidget::closeEvent(event);
    if (onClosed_) {
        onClosed_();
    }
}

} // namespace wendlo

/*
 * Paints the switcher overlay and keeps repaints small. Changes in the view model arrive in
 * viewModelChanged, which asks Qt to update either the whole widget or just the cards concerned.
 * paintEvent then moves the painter into panel coordinates and calls paintOverlay, which draws the
 * cached background and, over it, the launcher, a text or the cards; renderImage takes the same
 * path into an image. Geometry is computed afresh when needed, while thumbnails and the background
 * are prepared once and reused. The visible rectangle links the two coordinate systems: panel
 * position minus its origin gives widget position.
 */
#include "overlay/views/SwitcherOverlayView.h"

#include "overlay/views/LauncherListView.h"
#include "overlay/views/OverlayStyle.h"
#include "overlay/views/OverlayText.h"
#include "overlay/views/WindowCardView.h"

#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <utility>

namespace wendlo {

using OverlayStyle::Colour;
using OverlayStyle::colour;
using OverlayStyle::qtRect;

SwitcherOverlayView::SwitcherOverlayView(std::shared_ptr<const SwitcherOverlayViewModel> viewModel,
                                         std::shared_ptr<const Workspace> workspace, QWidget* parent)
    : QWidget(parent), viewModel_(std::move(viewModel)), images_(std::move(workspace)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusPolicy(Qt::NoFocus);
    // The callback captures this, so the subscription must not outlive the view. As a member
    // declared after the view model and the image cache, it is destroyed before them.
    subscription_ = viewModel_->observe(
        [this](SwitcherOverlayViewModel::Property property) { viewModelChanged(property); });
}

void SwitcherOverlayView::setPanelGeometry(Size panelSize, Rect visible) {
    // Setting the same geometry again asks for no repaint.
    if (panelSize == panelSize_ && visible == visible_) {
        return;
    }
    panelSize_ = panelSize;
    visible_ = visible;
    update();
}

void SwitcherOverlayView::viewModelChanged(SwitcherOverlayViewModel::Property property) {
    using Property = SwitcherOverlayViewModel::Property;
    if (property == Property::launcherPresentation) {
        // Told at every switcher presentation too: with no launcher before or after, nothing changes.
        const bool showsLauncher = viewModel_->launcherPresentation().has_value();
        // The exchange stores the new state and tests the old one. Only "no launcher before and
        // none now" returns early; opening, closing or changing a launcher goes on to the full
        // update at the end.
        if (!std::exchange(showsLauncher_, showsLauncher) && !showsLauncher) {
            return;
        }
    }
    if (property == Property::thumbnailsByWindowIdentifier) {
        // Previews arrive one by one: only the cards whose picture changed are drawn again.
        const OverlayImageCache::ThumbnailChanges changes = prepareThumbnails();
        if (changes.everyWindow) {
            update();
            return;
        }
        std::vector<Rect> cards;
        // The geometry covers the visible part, so a changed thumbnail of a card off screen asks
        // for no repaint.
        for (const WindowCardGeometry& card : geometry().cards) {
            const WindowIdentifier identifier = viewModel_->windows()[card.windowIndex].windowIdentifier;
            if (std::find(changes.windows.begin(), changes.windows.end(), identifier) !=
                changes.windows.end()) {
                cards.push_back(card.card);
            }
        }
        updateCards(cards);
        return;
    }
    // The card size decides the size thumbnails are scaled to, so they are prepared again before
    // the full update below.
    if (property == Property::cardSize) {
        prepareThumbnails();
    }
    if (property == Property::selectedIndex) {
        // Only the two cards whose highlight changed are drawn again.
        const std::optional<Rect> selected = selectedCardRect();
        std::vector<Rect> cards;
        // The old card must lose its highlight and the new one gain it. Either may be absent, for
        // instance when the selected card is not in the visible geometry.
        for (const std::optional<Rect>& card : {highlightedCard_, selected}) {
            if (card) {
                cards.push_back(*card);
            }
        }
        updateCards(cards);
        highlightedCard_ = selected;
        return;
    }
    update();
}

// Turns panel coordinates into widget pixels, rounding outwards and adding one pixel for
// antialiased edges. A card from x = 100.5, 50 wide, with the visible part starting at 80, covers
// 20.5 to 70.5, is aligned to 20 to 71 and is updated from 19 to 72.
void SwitcherOverlayView::updateCards(const std::vector<Rect>& cards) {
    for (const Rect& card : cards) {
        update(
            QRectF(card.minX() - visible_.minX(), card.minY() - visible_.minY(), card.width(), card.height())
                .toAlignedRect()
                .adjusted(-1, -1, 1, 1));
    }
}

// Gives the selected card's rectangle in panel coordinates, or nothing when no window is selected,
// a launcher is presented or the card is not in the visible geometry.
std::optional<Rect> SwitcherOverlayView::selectedCardRect() const {
    const SwitchableWindow* selected = viewModel_->selectedWindow();
    if (!selected || viewModel_->launcherPresentation()) {
        return std::nullopt;
    }
    const std::size_t index = std::size_t(viewModel_->selectedIndex());
    for (const WindowCardGeometry& card : geometry().cards) {
        if (card.windowIndex == index) {
            return card.card;
        }
    }
    return std::nullopt;
}

// Scaling happens here, once per arriving thumbnail, never while painting.
OverlayImageCache::ThumbnailChanges SwitcherOverlayView::prepareThumbnails() {
    const SwitcherOverlayCardMetrics metrics = cardMetrics(viewModel_->cardSize());
    // The size is in logical units; the pixel ratio goes along separately so that the cache can
    // allow for dense screens.
    return images_.prepareThumbnails(viewModel_->thumbnailsByWindowIdentifier(),
                                     QSizeF(metrics.thumbnailWidth, metrics.thumbnailHeight),
                                     devicePixelRatioF());
}

// The material and its hairline are drawn once per panel frame and then copied: filling a rounded
// rectangle of the panel's size at every frame costs more than the cards on it. What is kept of it is
// its rows that differ (the corners and edges) and one of the rows between, all alike.
void SwitcherOverlayView::drawBackground(QPainter& painter, const Rect& area) {
    // Only the part on screen is drawn: a panel of thousands of cards is far taller than any screen.
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QRectF shown = qtRect(visible_);
    // The background is rebuilt when the panel size, visible part or pixel ratio changes. The area
    // to repaint is not part of the test, so small repaints reuse what is kept.
    if (background_.isNull() || backgroundPanel_ != panelSize_ || backgroundArea_ != visible_ ||
        backgroundRatio_ != ratio) {
        // Rounded up so that a fractional size is fully covered: 100.5 at a ratio of 1.5 is 150.75
        // and takes 151 pixels.
        QImage whole(int(std::ceil(shown.width() * ratio)), int(std::ceil(shown.height() * ratio)),
                     QImage::Format_ARGB32_Premultiplied);
        whole.setDevicePixelRatio(ratio);
        whole.fill(Qt::transparent);
        {
            // The inner block ends this painter before the image's rows are read and compared
            // below.
            QPainter backgroundPainter(&whole);
            backgroundPainter.setRenderHint(QPainter::Antialiasing);
            // The shape is drawn in panel coordinates at its full size, so a rounded corner
            // appears only if it lies in the visible part.
            backgroundPainter.translate(-shown.x(), -shown.y());
            const QRectF panel(0, 0, panelSize_.width, panelSize_.height);
            const double radius = OverlayLayoutConstants::panelCornerRadius;
            QPainterPath shape;
            shape.addRoundedRect(panel, radius, radius);
            backgroundPainter.fillPath(shape, colour(Colour::regularMaterial));
            QPainterPath hairline;
            hairline.addRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
            backgroundPainter.setPen(QPen(colour(Colour::separator), 1));
            backgroundPainter.drawPath(hairline);
        }
        background_ = RowRepeatedImage(whole);
        backgroundPanel_ = panelSize_;
        backgroundArea_ = visible_;
        backgroundRatio_ = ratio;
    }
    // Clipped to the kept part. The source is in image pixels: at a ratio of 2, a target 10 to the
    // right of the visible origin reads from pixel 20. Without overlap the source is empty and
    // nothing is drawn.
    const QRectF target = qtRect(area).intersected(shown);
    const QRectF source((target.x() - shown.x()) * ratio, (target.y() - shown.y()) * ratio,
                        target.width() * ratio, target.height() * ratio);
    // The background is the first thing drawn on a cleared (transparent) surface: copied, not blended.
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    background_.draw(painter, target, source);
    painter.restore();
}

SwitcherOverlayGeometry SwitcherOverlayView::geometry() const {
    return switcherOverlayGeometry(*viewModel_, panelSize_, OverlayStyle::textMeasure(), visible_);
}

// Does not raise the paint count, but it does record the highlighted card through paintOverlay, as
// a paint on screen would.
QImage SwitcherOverlayView::renderImage(double devicePixelRatio) {
    QImage image(int(std::ceil(visible_.width() * devicePixelRatio)),
                 int(std::ceil(visible_.height() * devicePixelRatio)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(-visible_.minX(), -visible_.minY());
    paintOverlay(painter, visible_);
    return image;
}

std::optional<std::string> SwitcherOverlayView::hoverHelp(QPointF position) const {
    // From widget to panel coordinates: with the visible part starting at y = 300, a pointer at 20
    // is tested at 320.
    const Point point{visible_.minX() + position.x(), visible_.minY() + position.y()};
    for (const WindowCardGeometry& card : geometry().cards) {
        if (card.minimizedSymbol && card.minimizedSymbol->contains(point)) {
            return "Minimized";
        }
    }
    return std::nullopt;
}

bool SwitcherOverlayView::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) {
        return QWidget::event(event);
    }
    const auto* help = static_cast<QHelpEvent*>(event);
    if (const std::optional<std::string> text = hoverHelp(help->pos())) {
        QToolTip::showText(help->globalPos(), QString::fromStdString(*text), this);
    } else {
        // Away from a symbol, help still showing is taken down, and ignoring the event tells Qt
        // that there is none for this place.
        QToolTip::hideText();
        event->ignore();
    }
    return true;
}

void SwitcherOverlayView::paintEvent(QPaintEvent* event) {
    ++paintCount_;
    // A translucent widget's backing store is cleared before each paint.
    QPainter painter(this);
    painter.translate(-visible_.minX(), -visible_.minY());
    // This is the bounding rectangle of the parts to repaint: for two cards far apart it also
    // takes in those between them, though Qt clips the drawing to the exact region.
    const QRect dirty = event->rect();
    const Rect area =
        Rect::make(visible_.minX() + dirty.x(), visible_.minY() + dirty.y(), dirty.width(), dirty.height());
    paintOverlay(painter, area);
}

// Expects a painter already in panel coordinates and an area in the same coordinates.
void SwitcherOverlayView::paintOverlay(QPainter& painter, const Rect& area) {
    // Remembered so that the next change of selection knows which card to clear.
    highlightedCard_ = selectedCardRect();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const SwitcherOverlayGeometry geometry =
        switcherOverlayGeometry(*viewModel_, panelSize_, OverlayStyle::textMeasure(), area);

    // Must come before the content: it replaces pixels instead of blending, and would wipe out
    // anything drawn earlier.
    drawBackground(painter, area);

    // Each case dereferences the optional parts that belong to it, so the geometry must fill them
    // whenever it reports that content.
    switch (geometry.content) {
    case SwitcherOverlayGeometry::Content::launcher:
        LauncherListView{*viewModel_->launcherPresentation()}.paint(painter, *geometry.launcher, images_);
        break;
    case SwitcherOverlayGeometry::Content::noWindows:
        drawOverlayText(painter, *geometry.noWindowsText, colour(Colour::secondaryForeground),
                        Qt::AlignHCenter);
        break;
    case SwitcherOverlayGeometry::Content::row:
    case SwitcherOverlayGeometry::Content::grid:
        for (const WindowCardGeometry& card : geometry.cards) {
            const SwitchableWindow& window = viewModel_->windows()[card.windowIndex];
            // A null thumbnail makes the card show the application icon as its preview.
            WindowCardView{window, card.hasThumbnail ? images_.thumbnail(window.windowIdentifier) : nullptr,
                           card.isSelected, geometry.metrics}
                .paint(painter, card, images_);
        }
        // The chevrons come after the cards, so they stay on top where they overlap.
        if (geometry.moreCardsAbove) {
            images_.drawSymbol(painter, "chevron.up", qtRect(*geometry.moreCardsAbove),
                               colour(Colour::secondaryForeground));
        }
        if (geometry.moreCardsBelow) {
            images_.drawSymbol(painter, "chevron.down", qtRect(*geometry.moreCardsBelow),
                               colour(Colour::secondaryForeground));
        }
        break;
    }
}

} // namespace wendlo

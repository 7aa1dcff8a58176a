#include "overlay/views/SwitcherOverlayView.h"

#include "overlay/views/LauncherListView.h"
#include "overlay/views/OverlayStyle.h"
#include "overlay/views/OverlayText.h"
#include "overlay/views/WindowCardView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

namespace wendlo {

using OverlayStyle::Colour;
using OverlayStyle::colour;
using OverlayStyle::qtRect;

SwitcherOverlayView::SwitcherOverlayView(std::shared_ptr<const SwitcherOverlayViewModel> viewModel,
                                         std::shared_ptr<const Workspace> workspace, QWidget* parent)
    : QWidget(parent), viewModel_(std::move(viewModel)), images_(std::move(workspace)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusPolicy(Qt::NoFocus);
    subscription_ = viewModel_->observe(
        [this](SwitcherOverlayViewModel::Property property) { viewModelChanged(property); });
}

void SwitcherOverlayView::setPanelGeometry(Size panelSize, Rect visible) {
    if (panelSize == panelSize_ && visible == visible_) {
        return;
    }
    panelSize_ = panelSize;
    visible_ = visible;
    update();
}

void SwitcherOverlayView::viewModelChanged(SwitcherOverlayViewModel::Property property) {
    using Property = SwitcherOverlayViewModel::Property;
    if (property == Property::thumbnailsByWindowIdentifier || property == Property::cardSize) {
        prepareThumbnails();
    }
    update();
}

// Scaling happens here, once per arriving thumbnail, never while painting.
void SwitcherOverlayView::prepareThumbnails() {
    const SwitcherOverlayCardMetrics metrics = cardMetrics(viewModel_->cardSize());
    images_.prepareThumbnails(viewModel_->thumbnailsByWindowIdentifier(),
                              QSizeF(metrics.thumbnailWidth, metrics.thumbnailHeight), devicePixelRatioF());
}

SwitcherOverlayGeometry SwitcherOverlayView::geometry() const {
    return switcherOverlayGeometry(*viewModel_, panelSize_, OverlayStyle::textMeasure(), visible_);
}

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

void SwitcherOverlayView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(event->rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.translate(-visible_.minX(), -visible_.minY());
    const QRect dirty = event->rect();
    const Rect area =
        Rect::make(visible_.minX() + dirty.x(), visible_.minY() + dirty.y(), dirty.width(), dirty.height());
    paintOverlay(painter, area);
}

void SwitcherOverlayView::paintOverlay(QPainter& painter, const Rect& area) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const SwitcherOverlayGeometry geometry =
        switcherOverlayGeometry(*viewModel_, panelSize_, OverlayStyle::textMeasure(), area);

    const double radius = OverlayLayoutConstants::panelCornerRadius;
    QPainterPath background;
    background.addRoundedRect(qtRect(geometry.panel), radius, radius);
    painter.fillPath(background, colour(Colour::regularMaterial));
    QPainterPath hairline;
    hairline.addRoundedRect(qtRect(geometry.panel).adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5,
                            radius - 0.5);
    painter.setPen(QPen(colour(Colour::separator), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(hairline);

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
            WindowCardView{window, card.hasThumbnail ? images_.thumbnail(window.windowIdentifier) : nullptr,
                           card.isSelected, geometry.metrics}
                .paint(painter, card, images_);
        }
        break;
    }
}

} // namespace wendlo

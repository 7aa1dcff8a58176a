/*
 * Makes overlay panels with a SwitcherOverlayView inside and prepares them for a quick first
 * showing. The returned factory builds the view, hands it to the panel maker with a callback that
 * passes geometry on to the view, creates the native window and then warms the content.
 * switcherOverlayViewOf goes the other way, from a panel back to its view.
 */
#include "overlay/views/QtOverlayPanelFactory.h"

#include "overlay/views/OverlayStyle.h"
#include "overlay/views/SwitcherOverlayView.h"
#include "platform/qt/QtSwitcherOverlayPanel.h"

#include <QPainter>

namespace wendlo {

SwitcherOverlayPanelFactory qtOverlayPanelFactory(std::shared_ptr<const Workspace> workspace,
                                                  QtOverlayPanel::DisplayArea displayArea,
                                                  QtOverlayPanel::CompositorQuery compositorActive,
                                                  QtOverlayPanel::Maker makePanel) {
    if (!makePanel) {
        makePanel = &QtSwitcherOverlayPanel::make;
    }
    // The factory can run more than once: each run moves in its own view model but copies the
    // captured workspace, display area and compositor query, which stay for the next panel.
    return [workspace = std::move(workspace), displayArea = std::move(displayArea),
            compositorActive = std::move(compositorActive),
            makePanel = std::move(makePanel)](std::shared_ptr<const SwitcherOverlayViewModel> viewModel)
               -> std::shared_ptr<SwitcherOverlayPanel> {
        auto view = std::make_unique<SwitcherOverlayView>(std::move(viewModel), workspace);
        // Taken before ownership of the view moves to the maker. The geometry callback keeps this
        // pointer, so the view must live as long as the panel can call back.
        SwitcherOverlayView* content = view.get();
        std::shared_ptr<QtOverlayPanel> panel = makePanel(
            std::move(view),
            [content](Size panelSize, Rect visible) { content->setPanelGeometry(panelSize, visible); },
            OverlayLayoutConstants::panelCornerRadius, displayArea, compositorActive);
        // The panel is never the active window; the hover help of its cards shows all the same.
        panel->window().setAttribute(Qt::WA_AlwaysShowToolTips);
        // Asking for the identifier makes Qt create the native window now; the value itself is not
        // needed.
        panel->window().winId();
        warmOverlayContent(*content);
        return panel;
    };
}

void warmOverlayContent(SwitcherOverlayView& content) {
    // The view needs a size before it can render, so it gets one medium card plus 40 in each
    // direction, all of it visible. The panel's callback replaces this geometry later.
    const SwitcherOverlayCardMetrics metrics = cardMetrics(SwitcherCardSize::medium);
    content.setPanelGeometry({metrics.cardWidth + 40, metrics.cardHeight + 40},
                             Rect::make(0, 0, metrics.cardWidth + 40, metrics.cardHeight + 40));
    (void)content.renderImage();
    // Every text style once, so the first cards and launcher rows find their glyphs cached.
    QImage scratch(64, 24, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    for (OverlayTextStyle style :
         {OverlayTextStyle::headline, OverlayTextStyle::title3, OverlayTextStyle::body,
          OverlayTextStyle::callout, OverlayTextStyle::caption, OverlayTextStyle::captionSemibold,
          OverlayTextStyle::caption2}) {
        painter.setFont(OverlayStyle::font(style));
        painter.drawText(QPointF(0, 16), QStringLiteral("Wendlo — Safari 0123"));
    }
}

SwitcherOverlayView* switcherOverlayViewOf(SwitcherOverlayPanel& panel) {
    // Either cast may fail, for another kind of panel or for other content, and both cases give
    // null.
    auto* qtPanel = dynamic_cast<QtOverlayPanel*>(&panel);
    return qtPanel ? qobject_cast<SwitcherOverlayView*>(&qtPanel->content()) : nullptr;
}

} // namespace wendlo

#pragma once

#include "overlay/SwitcherOverlayGeometry.h"
#include "overlay/SwitcherOverlayViewModel.h"
#include "overlay/views/OverlayImageCache.h"
#include "overlay/views/RowRepeatedImage.h"
#include "platform/Workspace.h"

#include <QImage>
#include <QWidget>
#include <memory>

namespace wendlo {

// The panel's content: the rounded material background with its hairline, and on it the cards, the
// "No Windows Open" text or the launcher list. Reads the view model and repaints when it changes;
// never takes focus and takes no clicks (all input goes through the shortcut interceptor); the pointer
// resting on a minimised card's symbol shows its help, "Minimized".
//
// A panel may be taller than its screen; the widget then covers only the part on screen
// (`setPanelGeometry`) and paints only the cards in that part.
class SwitcherOverlayView final : public QWidget {
    Q_OBJECT
public:
    SwitcherOverlayView(std::shared_ptr<const SwitcherOverlayViewModel> viewModel,
                        std::shared_ptr<const Workspace> workspace, QWidget* parent = nullptr);

    // The whole panel's size, and the part of it (panel coordinates) this widget shows.
    void setPanelGeometry(Size panelSize, Rect visible);
    Size panelSize() const { return panelSize_; }
    Rect visibleRect() const { return visible_; }

    // What the widget paints now: the geometry of its visible part.
    SwitcherOverlayGeometry geometry() const;
    // The visible part drawn into a transparent image, as the widget paints it.
    QImage renderImage(double devicePixelRatio = 1.0);
    void paintOverlay(QPainter& painter, const Rect& area);
    // How many times the widget painted itself (not counting renderImage), for tests and benchmarks.
    int paintCount() const { return paintCount_; }

    // The help for the point `position` of the widget: "Minimized" over a minimised card's symbol.
    std::optional<std::string> hoverHelp(QPointF position) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void viewModelChanged(SwitcherOverlayViewModel::Property property);
    OverlayImageCache::ThumbnailChanges prepareThumbnails();
    std::optional<Rect> selectedCardRect() const;
    void updateCards(const std::vector<Rect>& cards);
    void drawBackground(QPainter& painter, const Rect& area);

    std::shared_ptr<const SwitcherOverlayViewModel> viewModel_;
    OverlayImageCache images_;
    Subscription subscription_;
    Size panelSize_;
    Rect visible_;
    RowRepeatedImage
        background_; // the visible part of the material, for backgroundPanel_ and backgroundArea_
    Size backgroundPanel_;
    Rect backgroundArea_;
    double backgroundRatio_ = 0;
    int paintCount_ = 0;
    std::optional<Rect> highlightedCard_; // as last painted
    bool showsLauncher_ = false;          // as the view model last said
};

} // namespace wendlo

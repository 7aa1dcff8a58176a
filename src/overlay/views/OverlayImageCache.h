#pragma once

#include "overlay/SwitcherOverlayViewModel.h"
#include "platform/Logging.h"
#include "platform/Workspace.h"

#include <QImage>
#include <QPainter>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace wendlo {

// The bitmaps the overlay paints, converted and scaled once: thumbnails when they arrive (to the size
// their card shows them at), icons the first time they are drawn at a size. Painting then only copies
// pixels. Symbols (images without pixels) are drawn by name.
//
// A scaled thumbnail outlives its listing for as long as its source image lives elsewhere (in the
// capture service's cache): the next presentation that lists the same image finds it scaled.
class OverlayImageCache {
public:
    explicit OverlayImageCache(std::shared_ptr<const Workspace> workspace)
        : workspace_(std::move(workspace)) {}

    // Which prepared thumbnails changed: those of `windows`, or every one.
    struct ThumbnailChanges {
        bool everyWindow = false;
        std::vector<WindowIdentifier> windows;
    };
    // Scales every listed thumbnail not yet prepared to fit `area` (points) at `devicePixelRatio`; only
    // the listed ones are shown. Scaled thumbnails whose source image is gone are forgotten.
    ThumbnailChanges prepareThumbnails(const ThumbnailsByWindowIdentifier& thumbnails, QSizeF area,
                                       double devicePixelRatio);
    const QImage* thumbnail(WindowIdentifier windowIdentifier) const;

    // The window's icon for drawing `pixelSide` pixels wide (`applicationIcon`), or the "macwindow" symbol.
    ImageReference applicationIcon(const SwitchableWindow& window, int pixelSide) const;

    // Draws an image stretched to `target`; a symbol in `symbolColour`; an icon file read (once per
    // size) at the size it is drawn at, fitted with its aspect ratio kept, or the "macwindow" symbol
    // when the file cannot be read.
    void drawImage(QPainter& painter, const ImageReference& image, const QRectF& target,
                   const QColor& symbolColour);

    // Draws a named symbol, rasterised once per name, size and colour.
    void drawSymbol(QPainter& painter, const std::string& name, const QRectF& target, const QColor& colour);

    static QImage qtImage(const Image& image);
    // The icon file read at `pixelSize`, its aspect ratio kept; null when it cannot be read.
    static QImage iconFileImage(const std::string& path, QSize pixelSize);

private:
    struct PreparedThumbnail {
        std::weak_ptr<const Image> source;
        QImage scaled;
    };
    std::shared_ptr<const Workspace> workspace_;
    ThumbnailsByWindowIdentifier listed_;
    std::map<WindowIdentifier, PreparedThumbnail> thumbnails_;
    QSizeF thumbnailArea_;
    double thumbnailPixelRatio_ = 0;
    std::map<std::pair<const Image*, int>, std::pair<ImageReference, QImage>> icons_;
    std::size_t iconPruneSize_ = 64;
    struct SymbolKey {
        std::string name;
        int width, height;
        QRgb colour;
        auto operator<=>(const SymbolKey&) const = default;
    };
    std::map<SymbolKey, QImage> symbols_;
    Logger log_{LogCategory::overlay};
};

} // namespace wendlo

#include "overlay/views/RowRepeatedImage.h"
#include "support/QtTestApplication.h"

#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

namespace wendlo {
namespace {

// A panel's material as the overlay draws it: a translucent rounded rectangle with a hairline.
QImage roundedPanel(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, size.width(), size.height()), 12, 12);
    painter.fillPath(shape, QColor(236, 236, 236, 200));
    painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
    painter.drawPath(shape);
    return image;
}

// Every part of the image is drawn as the whole image draws it, its corners, edges and middle, while
// only the rows that differ are kept; an image whose rows do not repeat is kept whole.
TEST(RowRepeatedImageTest, DrawsThePixelsOfTheWholeImageKeepingOnlyTheRowsThatDiffer) {
    (void)testing::qtTestApplication();
    const QImage whole = roundedPanel({900, 600});
    const RowRepeatedImage kept(whole);
    EXPECT_EQ(kept.size(), whole.size());
    EXPECT_LT(kept.keptByteCount(), std::size_t(whole.sizeInBytes()) / 10);
    // Drawn, in parts as a repaint draws them, it gives the pixels the whole image gives.
    for (const QRect& rect : {QRect(0, 0, 900, 600), QRect(0, 10, 900, 20), QRect(200, 250, 300, 350)}) {
        QImage fromWhole(900, 600, QImage::Format_ARGB32_Premultiplied), fromKept = fromWhole;
        fromWhole.fill(Qt::transparent);
        fromKept.fill(Qt::transparent);
        QPainter wholePainter(&fromWhole), keptPainter(&fromKept);
        wholePainter.setCompositionMode(QPainter::CompositionMode_Source);
        keptPainter.setCompositionMode(QPainter::CompositionMode_Source);
        wholePainter.drawImage(QRectF(rect), whole, QRectF(rect));
        kept.draw(keptPainter, QRectF(rect), QRectF(rect));
        wholePainter.end();
        keptPainter.end();
        EXPECT_EQ(fromKept, fromWhole) << rect.y() << " " << rect.height();
    }

    QImage gradient(200, 100, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < gradient.height(); ++y) {
        for (int x = 0; x < gradient.width(); ++x) {
            gradient.setPixel(x, y, qRgb(y, x, 0));
        }
    }
    const RowRepeatedImage unrepeated(gradient);
    EXPECT_EQ(unrepeated.keptByteCount(), std::size_t(gradient.sizeInBytes()));
}

} // namespace
} // namespace wendlo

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

// Every part of the image comes back as the whole image has it, at its corners, edges and middle,
// while only the rows that differ are kept; an image whose rows do not repeat is kept whole.
TEST(RowRepeatedImageTest, GivesThePixelsOfTheWholeImageAndKeepsOnlyTheRowsThatDiffer) {
    (void)testing::qtTestApplication();
    const QImage whole = roundedPanel({900, 600});
    const RowRepeatedImage kept(whole);
    EXPECT_EQ(kept.size(), whole.size());
    EXPECT_LT(kept.keptByteCount(), std::size_t(whole.sizeInBytes()) / 10);
    for (const QRect& rect : {QRect(0, 0, 900, 600), QRect(0, 0, 30, 30), QRect(870, 570, 30, 30),
                              QRect(5, 295, 890, 10), QRect(100, 580, 300, 20), QRect(850, 0, 100, 700)}) {
        EXPECT_EQ(kept.copy(rect), whole.copy(rect.intersected(whole.rect())))
            << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
    }
    EXPECT_TRUE(kept.copy(QRect(1000, 0, 10, 10)).isNull());

    QImage gradient(200, 100, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < gradient.height(); ++y) {
        for (int x = 0; x < gradient.width(); ++x) {
            gradient.setPixel(x, y, qRgb(y, x, 0));
        }
    }
    const RowRepeatedImage unrepeated(gradient);
    EXPECT_EQ(unrepeated.keptByteCount(), std::size_t(gradient.sizeInBytes()));
    EXPECT_EQ(unrepeated.copy(QRect(10, 10, 50, 50)), gradient.copy(10, 10, 50, 50));
}

} // namespace
} // namespace wendlo

/*
 * Paints a small glyph chosen by comparing the stored name with a fixed list. The constructor
 * fixes the widget to a square, and `paintEvent` expresses every coordinate as a fraction of that
 * side, so one set of numbers serves all sizes. The painter starts with an outline pen and no
 * brush, and branches that need filled shapes change these themselves.
 */
#include "permissions/window/OnboardingSymbol.h"

#include <QPainter>
#include <QPainterPath>

namespace wendlo {

OnboardingSymbol::OnboardingSymbol(std::string name, int pointSize, QColor colour, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), pointSize_(pointSize), colour_(colour) {
    setFixedSize(pointSize_, pointSize_);
    setAccessibleName(QString::fromStdString(name_));
}

void OnboardingSymbol::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = pointSize_;
    // Line width follows the size but never drops below 1.5: a side of 56 gives 56 / 14 = 4, while
    // a side of 13 would give about 0.93 and is raised to 1.5. The two meet at a side of 21.
    const double stroke = std::max(1.5, s / 14.0);
    QPen pen(colour_, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (name_ == "rectangle.2.swap") {
        painter.drawRoundedRect(QRectF(s * 0.06, s * 0.14, s * 0.56, s * 0.42), s * 0.06, s * 0.06);
        // Overlaps the first rectangle; with no brush set, both outlines stay visible where they
        // cross.
        painter.drawRoundedRect(QRectF(s * 0.38, s * 0.44, s * 0.56, s * 0.42), s * 0.06, s * 0.06);
        painter.drawLine(QPointF(s * 0.70, s * 0.12), QPointF(s * 0.84, s * 0.26));
        painter.drawLine(QPointF(s * 0.84, s * 0.26), QPointF(s * 0.70, s * 0.40));
        painter.drawLine(QPointF(s * 0.30, s * 0.60), QPointF(s * 0.16, s * 0.74));
        painter.drawLine(QPointF(s * 0.16, s * 0.74), QPointF(s * 0.30, s * 0.88));
    } else if (name_ == "accessibility.fill") {
        painter.setBrush(colour_);
        painter.drawEllipse(QRectF(s * 0.02, s * 0.02, s * 0.96, s * 0.96));
        // The figure is white on a disc of `colour_`, so it stands out only when that colour is
        // not itself white.
        QPen figure(Qt::white, stroke, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(figure);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(s * 0.5, s * 0.26), s * 0.08, s * 0.08);
        painter.drawLine(QPointF(s * 0.24, s * 0.42), QPointF(s * 0.76, s * 0.42));
        painter.drawLine(QPointF(s * 0.5, s * 0.42), QPointF(s * 0.5, s * 0.62));
        painter.drawLine(QPointF(s * 0.5, s * 0.62), QPointF(s * 0.36, s * 0.82));
        painter.drawLine(QPointF(s * 0.5, s * 0.62), QPointF(s * 0.64, s * 0.82));
    } else if (name_ == "rectangle.dashed.badge.record") {
        QPen dashed = pen;
        dashed.setStyle(Qt::DashLine);
        painter.setPen(dashed);
        painter.drawRoundedRect(QRectF(s * 0.06, s * 0.16, s * 0.80, s * 0.62), s * 0.08, s * 0.08);
        painter.setPen(Qt::NoPen);
        // The dot is a fixed red, whatever `colour_` is.
        painter.setBrush(QColor(0xFF, 0x3B, 0x30));
        painter.drawEllipse(QPointF(s * 0.80, s * 0.74), s * 0.16, s * 0.16);
    } else if (name_ == "checkmark.circle.fill") {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour_);
        painter.drawEllipse(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92));
        painter.setPen(QPen(Qt::white, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath check;
        check.moveTo(s * 0.30, s * 0.52);
        check.lineTo(s * 0.44, s * 0.66);
        check.lineTo(s * 0.70, s * 0.36);
        // The disc's brush must be cleared first: `drawPath` fills an open path as if it were
        // closed, which would turn the tick into a triangle.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(check);
    } else if (name_ == "lock.shield") {
        QPainterPath shield;
        shield.moveTo(s * 0.5, s * 0.04);
        shield.lineTo(s * 0.88, s * 0.18);
        shield.cubicTo(s * 0.88, s * 0.62, s * 0.70, s * 0.84, s * 0.5, s * 0.96);
        // Mirrors the curve above about x = 0.5, from the bottom tip up to the left shoulder;
        // closing the path then draws the left top edge.
        shield.cubicTo(s * 0.30, s * 0.84, s * 0.12, s * 0.62, s * 0.12, s * 0.18);
        shield.closeSubpath();
        painter.drawPath(shield);
        painter.drawRect(QRectF(s * 0.36, s * 0.46, s * 0.28, s * 0.22));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so
        // this is the upper half of the ellipse. Its ends lie at 0.30 + 0.28 / 2 = 0.44 of the
        // side, just above the lock body's top at 0.46.
        painter.drawArc(QRectF(s * 0.40, s * 0.30, s * 0.20, s * 0.28), 0, 180 * 16);
    } else {
        painter.drawRoundedRect(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8), s * 0.15, s * 0.15);
    }
}

} // namespace wendlo

/*
 * Shows a tinted panel naming the shortcuts held by another program, with a recipe and a button to
 * check again. The constructor builds the child widgets once, subscribes to the shared source and
 * renders its current report. From then on each observed report goes through render, which
 * replaces the texts and decides whether the panel shows. A click on the button only asks the
 * source to check again; the panel itself changes when a report arrives. Reports must come on the
 * GUI thread, since render touches widgets.
 */
#include "platform/qt/HeldShortcutsNotice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace wendlo {

namespace {

// Fill and stroke share one colour and differ in the last argument, the alpha, so the parent's
// background shows through both.
const QColor noticeFill(0xF5, 0x8A, 0x07, 0x1F);
const QColor noticeStroke(0xF5, 0x8A, 0x07, 0x8C);
const QColor noticeText(0x1D, 0x1D, 0x1F);

// A string_view need not end in a zero, so its length is passed along.
QString qString(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QFont noticeFont(int pixelSize, QFont::Weight weight) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// One name stands alone, two give "A and B", three give "A, B and C"; an empty list gives an empty
// string, which also keeps takeLast from running on it.
QString listed(const std::vector<std::string>& shortcuts) {
    QStringList names;
    for (const std::string& name : shortcuts) {
        names << QString::fromStdString(name);
    }
    if (names.size() < 2) {
        return names.join(QString());
    }
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

} // namespace

HeldShortcutsNotice::HeldShortcutsNotice(std::shared_ptr<HeldShortcuts> heldShortcuts,
                                         const DesktopWording& wording, int pixelSize, QWidget* parent)
    : QWidget(parent), heldShortcuts_(std::move(heldShortcuts)), wording_(wording) {
    setObjectName(QStringLiteral("heldShortcutsNotice"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(4);
    summary_ = new QLabel(this);
    summary_->setFont(noticeFont(pixelSize, QFont::DemiBold));
    summary_->setWordWrap(true);
    summary_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(noticeText.name()));
    recipe_ = new QLabel(this);
    // One pixel smaller than the summary, so pixelSize must be at least 2: Qt needs a font size
    // above zero.
    recipe_->setFont(noticeFont(pixelSize - 1, QFont::Normal));
    recipe_->setWordWrap(true);
    recipe_->setTextFormat(Qt::PlainText); // its lines are the recipe's steps
    recipe_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    recipe_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(noticeText.name()));
    column->addWidget(summary_);
    column->addWidget(recipe_);
    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 2, 0, 0);
    recheck_ = new QPushButton(qString(wording_.text(DesktopText::heldShortcutsRecheckButton)), this);
    recheck_->setFont(noticeFont(pixelSize - 1, QFont::Normal));
    // Otherwise Return pressed in a surrounding dialog could trigger this button.
    recheck_->setAutoDefault(false);
    recheck_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    recheck_->setStyleSheet(QStringLiteral("QPushButton { background: white; color: black; border: 1px solid "
                                           "#c8c8c8; border-radius: 5px; padding: 3px 12px; }"));
    buttons->addWidget(recheck_);
    buttons->addStretch(1);
    column->addLayout(buttons);

    // Hidden until a report has something to show; without a source it stays so, with empty labels
    // and an unconnected button.
    setVisible(false);
    if (!heldShortcuts_) {
        return;
    }
    // The lambda holds its own shared pointer, which keeps the source alive for as long as the
    // connection exists.
    auto source = heldShortcuts_;
    connect(recheck_, &QPushButton::clicked, this, [source] { source->recheck(); });
    // QPointer turns null when the widget is destroyed, so a late report is ignored instead of
    // reaching a dead object.
    QPointer<HeldShortcutsNotice> self(this);
    subscription_ = heldShortcuts_->observe([self](const HeldShortcutsReport& report) {
        if (self) {
            self->render(report);
        }
    });
    render(heldShortcuts_->report());
}

void HeldShortcutsNotice::render(const HeldShortcutsReport& report) {
    const std::string holder = report.holder.empty()
                                   ? std::string(wording_.text(DesktopText::heldShortcutsUnknownHolder))
                                   : report.holder;
    summary_->setText(qString(
        wording_.format(DesktopText::heldShortcutsSummary, listed(report.shortcuts).toStdString(), holder)));
    recipe_->setText(QString::fromStdString(report.recipe));
    // A hidden label takes no room in the layout, so an empty recipe leaves no gap above the
    // button.
    recipe_->setVisible(!report.recipe.empty());
    setVisible(!report.empty());
}

QString HeldShortcutsNotice::summaryText() const {
    return summary_->text();
}

QString HeldShortcutsNotice::recipeText() const {
    return recipe_->text();
}

void HeldShortcutsNotice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    // The half-pixel inset centres the one-pixel stroke on pixel rows inside the widget; on the
    // bare rectangle half of it would be clipped.
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(outline, noticeFill);
    painter.setPen(QPen(noticeStroke, 1));
    painter.drawPath(outline);
}

} // namespace wendlo

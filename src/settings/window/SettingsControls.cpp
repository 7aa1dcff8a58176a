/*
 * Supplies the building blocks of the settings panes: labels, a painted switch, a segmented
 * picker, a key cap, a permission badge and the grouped form that arranges them. A pane starts
 * with fillingScrolled, adds sections, fills them through addRow and addFooter, and calls finish
 * last. A section is passed around as a plain QWidget whose row box and footer slot are found
 * again by object name, so those names tie addSection to the two adders. The switch and the picker
 * emit clicked and picked for clicks only, so code can set their state without triggering the
 * handlers that store it.
 */
#include "settings/window/SettingsControls.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

namespace wendlo {

namespace {

// Writes the colour as #AARRGGBB, which keeps the alpha that a plain #RRGGBB name would lose.
// QColor(0xC7, 0xC7, 0xCC) becomes "#ffc7c7cc".
QString colorName(const QColor& color) {
    return color.name(QColor::HexArgb);
}

} // namespace

// The label has no parent yet; the layout it is added to takes care of that. The style sheet sets
// only colours, so the point size set through the font stays in force.
QLabel* settingsLabel(const QString& text, int pointSize, const QColor& color, bool wraps) {
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setPointSize(pointSize);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colorName(color)));
    label->setWordWrap(wraps);
    // Without this, QLabel guesses the format, and a text that looks like markup would be rendered
    // as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The text is never painted on the switch. It serves as the accessible name and as the source of
// the label that the panes put beside it.
SwitchToggle::SwitchToggle(const QString& label, QWidget* parent) : QAbstractButton(parent) {
    setText(label);
    setAccessibleName(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Works the knob out from the track height. In a widget of 40 by 22 the track runs from x 1 to 39
// and is 20 high, the knob is 16 wide, and its left edge sits at 3 when off and at 39 - 2 - 16 =
// 21 when on.
void SwitchToggle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor trackColor = isChecked() ? SettingsColors::accent : QColor(0xD1, 0xD1, 0xD6);
    if (!isEnabled()) {
        trackColor.setAlphaF(0.4);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColor);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const double knobDiameter = track.height() - 4;
    const double knobX = isChecked() ? track.right() - 2 - knobDiameter : track.left() + 2;
    painter.setBrush(isEnabled() ? QColor(Qt::white) : QColor(0xF4, 0xF4, 0xF4));
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.drawEllipse(QRectF(knobX, track.top() + 2, knobDiameter, knobDiameter));
}

// The button id equals the segment's position, which is what picked reports. Only the outer
// corners are rounded, and only the first segment draws a left border, so neighbours share a
// single line. With three segments the left radius, right radius and left border are 6/0/1, 0/0/0
// and 0/6/0.
SegmentedPicker::SegmentedPicker(const QString& label, const QStringList& segments, QWidget* parent)
    : QWidget(parent), label_(label), segments_(segments) {
    setAccessibleName(label);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int index = 0; index < segments.size(); ++index) {
        auto* segment = new QPushButton(segments[index], this);
        segment->setCheckable(true);
        // Segments can be reached with Tab, but a mouse click does not move the focus to them.
        segment->setFocusPolicy(Qt::TabFocus);
        const bool first = index == 0, last = index == segments.size() - 1;
        // Each arg call fills the lowest-numbered markers still left, so the order of the calls
        // must match %1 to %7.
        segment->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; padding: 3px 12px;"
                           " border-top-left-radius: %4px; border-bottom-left-radius: %4px;"
                           " border-top-right-radius: %5px; border-bottom-right-radius: %5px;"
                           " border-left-width: %6px; font-size: 12pt; }"
                           " QPushButton:checked { background: %7; color: white; border-color: %7; }")
                .arg(colorName(SettingsColors::sectionBackground), colorName(SettingsColors::primaryText),
                     colorName(QColor(0xC7, 0xC7, 0xCC)))
                .arg(first ? 6 : 0)
                .arg(last ? 6 : 0)
                .arg(first ? 1 : 0)
                .arg(colorName(SettingsColors::accent)));
        group_.addButton(segment, index);
        layout->addWidget(segment);
    }
    // In an exclusive group a click on the checked segment leaves it checked but still emits
    // picked, so handlers may receive the index that is already selected.
    group_.setExclusive(true);
    connect(&group_, &QButtonGroup::idClicked, this, &SegmentedPicker::picked);
}

// Gives -1 while no segment is checked, which is the state before the first showSelectedIndex or
// click.
int SegmentedPicker::selectedIndex() const {
    return group_.checkedId();
}

// setChecked does not emit idClicked, so picked stays silent. An index without a button leaves the
// selection unchanged.
void SegmentedPicker::showSelectedIndex(int index) {
    if (QAbstractButton* segment = group_.button(index)) {
        segment->setChecked(true);
    }
}

// Goes through click(), so picked fires just as for a user's click. The title must match exactly;
// false means that no segment has it.
bool SegmentedPicker::clickSegment(const QString& segment) {
    const int index = segments_.indexOf(segment);
    if (index < 0) {
        return false;
    }
    group_.button(index)->click();
    return true;
}

KeyCap::KeyCap(const QString& keys, QWidget* parent) : QLabel(keys, parent) {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(12);
    setFont(font);
    setAlignment(Qt::AlignCenter);
    setContentsMargins(12, 4, 12, 4);
    setMinimumWidth(96);
    setTextFormat(Qt::PlainText);
    setStyleSheet(QStringLiteral("color: %1;").arg(colorName(SettingsColors::primaryText)));
}

// The inner block ends the painter before QLabel starts its own, because a widget can have only
// one active painter at a time. The fill comes first so that the text lands on top of it.
void KeyCap::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(SettingsColors::quaternaryFill);
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    QLabel::paintEvent(event);
}

PermissionStatusBadge::PermissionStatusBadge(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QFont badgeFont = font();
    badgeFont.setPointSize(9);
    badgeFont.setWeight(QFont::Medium);
    setFont(badgeFont);
}

// The two texts differ in width, so the layout has to ask for sizeHint again as well as repaint.
// An unchanged value does neither, which keeps repeated polling cheap.
void PermissionStatusBadge::setGranted(bool granted) {
    if (granted != isGranted_) {
        isGranted_ = granted;
        updateGeometry();
        update();
    }
}

QString PermissionStatusBadge::text() const {
    return isGranted_ ? QStringLiteral("Granted") : QStringLiteral("Not granted");
}

QColor PermissionStatusBadge::badgeColor() const {
    return isGranted_ ? SettingsColors::granted : SettingsColors::notGranted;
}

// Adds padding, symbol, gap, text and padding. With a font height of 14 and a text 40 wide this
// gives 8 + 14 + 4 + 40 + 8 = 74 by 20. paintEvent uses the same 8 and 4, so the two must change
// together.
QSize PermissionStatusBadge::sizeHint() const {
    const QFontMetrics metrics(font());
    const int symbol = metrics.height();
    return {8 + symbol + 4 + metrics.horizontalAdvance(text()) + 8, metrics.height() + 6};
}

void PermissionStatusBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the one-pixel outline inside the widget and on pixel centres.
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = capsule.height() / 2;
    QColor fill = badgeColor();
    fill.setAlphaF(0.18);
    QColor outline = badgeColor();
    outline.setAlphaF(0.45);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(capsule, radius, radius);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(capsule, radius, radius);

    const QFontMetrics metrics(font());
    // Two less than the font height: at height 14 the symbol is 12 wide, spans x 8 to 20, and the
    // text starts at 24.
    const double symbolSize = metrics.height() - 2;
    const QRectF symbol(8, (height() - symbolSize) / 2, symbolSize, symbolSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(badgeColor());
    // Shape and colour both change with the state. The points are fractions of symbolSize, so the
    // marks scale with the font.
    if (isGranted_) {
        painter.drawEllipse(symbol);
        QPainterPath check;
        check.moveTo(symbol.left() + symbolSize * 0.27, symbol.top() + symbolSize * 0.52);
        check.lineTo(symbol.left() + symbolSize * 0.44, symbol.top() + symbolSize * 0.70);
        check.lineTo(symbol.left() + symbolSize * 0.75, symbol.top() + symbolSize * 0.32);
        painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(check);
    } else {
        QPainterPath triangle;
        triangle.moveTo(symbol.center().x(), symbol.top());
        triangle.lineTo(symbol.right(), symbol.bottom());
        triangle.lineTo(symbol.left(), symbol.bottom());
        triangle.closeSubpath();
        painter.drawPath(triangle);
        painter.setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap));
        const double x = symbol.center().x();
        painter.drawLine(QPointF(x, symbol.top() + symbolSize * 0.38),
                         QPointF(x, symbol.top() + symbolSize * 0.68));
        // The round cap turns this single point into the dot of the exclamation mark.
        painter.drawPoint(QPointF(x, symbol.top() + symbolSize * 0.84));
    }
    // Text is drawn with the pen, which the symbol left white.
    painter.setPen(badgeColor());
    painter.drawText(QRectF(symbol.right() + 4, 0, width() - symbol.right() - 4, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

GroupedForm::GroupedForm(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(10, 16, 10, 16);
    layout_->setSpacing(6);
}

// The pane must not have a layout yet, as this installs one. The scroll area owns the returned
// form and, being resizable, fits it to its own width, so long footers wrap instead of needing the
// horizontal bar that is switched off.
GroupedForm* GroupedForm::fillingScrolled(QWidget* pane) {
    auto* outer = new QVBoxLayout(pane);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(pane);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* form = new GroupedForm;
    form->setObjectName(QStringLiteral("groupedFormContent"));
    // The selector limits the rule to the form itself; without one it would apply to the child
    // widgets too.
    form->setStyleSheet(QStringLiteral("#groupedFormContent { background: transparent; }"));
    scroll->setWidget(form);
    outer->addWidget(scroll);
    return form;
}

QWidget* GroupedForm::addSection(const QString& header) {
    auto* section = new QWidget(this);
    auto* sectionLayout = new QVBoxLayout(section);
    sectionLayout->setContentsMargins(0, 0, 0, 10);
    sectionLayout->setSpacing(5);
    QLabel* headerLabel = settingsLabel(header, 11, SettingsColors::secondaryText);
    QFont headerFont = headerLabel->font();
    headerFont.setWeight(QFont::DemiBold);
    headerLabel->setFont(headerFont);
    headerLabel->setContentsMargins(8, 0, 0, 0);
    sectionLayout->addWidget(headerLabel);
    auto* box = new QWidget(section);
    box->setObjectName(QStringLiteral("sectionBox"));
    // Makes a plain QWidget paint the background and border from its style sheet.
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(
        QStringLiteral("#sectionBox { background: %1; border: 1px solid %2; border-radius: 8px; }")
            .arg(colorName(SettingsColors::sectionBackground), colorName(SettingsColors::separator)));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(9, 6, 9, 6);
    boxLayout->setSpacing(0);
    sectionLayout->addWidget(box);
    auto* footerSlot = new QWidget(section);
    footerSlot->setObjectName(QStringLiteral("footerSlot"));
    auto* footerLayout = new QVBoxLayout(footerSlot);
    footerLayout->setContentsMargins(8, 0, 8, 0);
    sectionLayout->addWidget(footerSlot);
    layout_->addWidget(section);
    return section;
}

// The section must come from addSection, and the lookup stays among its direct children. A line
// goes before each row but the first, so three rows give five items in the box.
void GroupedForm::addRow(QWidget* section, QWidget* row) {
    auto* box = section->findChild<QWidget*>(QStringLiteral("sectionBox"), Qt::FindDirectChildrenOnly);
    auto* boxLayout = static_cast<QVBoxLayout*>(box->layout());
    if (boxLayout->count() > 0) {
        auto* line = new QWidget(box);
        line->setFixedHeight(1);
        line->setAttribute(Qt::WA_StyledBackground);
        line->setStyleSheet(QStringLiteral("background: %1;").arg(colorName(SettingsColors::separator)));
        boxLayout->addWidget(line);
    }
    row->setParent(box);
    row->setMinimumHeight(34);
    boxLayout->addWidget(row);
}

// A null control leaves a row with just the label.
QWidget* GroupedForm::labelledRow(const QString& label, QWidget* control) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(settingsLabel(label, 12, SettingsColors::primaryText));
    layout->addStretch(1);
    if (control) {
        layout->addWidget(control, 0, Qt::AlignVCenter);
    }
    return row;
}

QLabel* GroupedForm::footerLabel(const QString& text) {
    return settingsLabel(text, 10, SettingsColors::secondaryText, true);
}

// Footers stack in the slot in the order they are added, so a section can hold alternatives and
// show one at a time.
void GroupedForm::addFooter(QWidget* section, QWidget* footer) {
    auto* slot = section->findChild<QWidget*>(QStringLiteral("footerSlot"), Qt::FindDirectChildrenOnly);
    footer->setParent(slot);
    slot->layout()->addWidget(footer);
}

// The stretch takes up spare height so the sections stay at the top. A section added after this
// call would end up below it.
void GroupedForm::finish() {
    layout_->addStretch(1);
}

} // namespace wendlo

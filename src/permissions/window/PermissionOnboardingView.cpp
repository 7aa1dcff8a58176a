/*
 * Builds the welcome window's widgets once and afterwards only switches their visibility. The
 * constructor lays out the column and calls `makeRow` for each capability, which creates all three
 * status controls of a row and records them in `rows_`. `renderStatuses` then picks one control
 * per row from the coordinator's snapshot and the set of capabilities already requested; it runs
 * at the end of construction, on each snapshot change and on a press of "Allow…". Presses go to
 * the coordinator or to the two callbacks, and the keyboard reaches the same callbacks.
 */
#include "permissions/window/PermissionOnboardingView.h"

#include "permissions/window/OnboardingSymbol.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace wendlo {

namespace {

// The system's text styles and colours, at one pixel a point, in a font every build machine has, so
// that renders are the same everywhere.
QFont textStyle(int pixelSize, QFont::Weight weight = QFont::Normal) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}
constexpr int titleSize = 22, title3Size = 15, bodySize = 13, calloutSize = 12, subheadlineSize = 11,
              footnoteSize = 10, caption2Size = 10;
const QColor tint(0x00, 0x7A, 0xFF);
const QColor secondary(0x00, 0x00, 0x00, 0x80);
const QColor quaternaryFill(0x00, 0x00, 0x00, 0x1A);
const QColor green(0x28, 0xA7, 0x45);

// Includes the alpha, which the plain `name()` would drop: `secondary` becomes "#80000000", a
// half-transparent black that style sheets accept.
QString colourName(const QColor& colour) {
    return colour.name(QColor::HexArgb);
}

QLabel* makeLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colourName(colour)));
    return label;
}

QPushButton* makeButton(const QString& text, int pixelSize, bool prominent, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFont(textStyle(pixelSize));
    // With auto-default off, a focused button does not become the default one, so that role stays
    // with the button marked by `setDefault`.
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    // The plain style has 4px of vertical padding plus a 1px border, the prominent one 5px and no
    // border, so buttons of the same font size come out equally tall.
    button->setStyleSheet(
        prominent
            ? QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                             " padding: 5px 16px; }")
                  .arg(tint.name())
            : QStringLiteral("QPushButton { background: white; color: black; border: 1px solid #c8c8c8;"
                             " border-radius: 6px; padding: 4px 14px; }"));
    return button;
}

struct RowContent {
    const char* symbol;
    const char* description;
    bool optional;
};

// Every capability other than accessibility gets the screen recording text and is marked optional.
RowContent rowContent(PermissionCapability capability) {
    if (capability == PermissionCapability::accessibility) {
        return {"accessibility.fill",
                "Accessibility lets Wendlo list your windows, switch between them, and react to Option-Tab.",
                false};
    }
    return {"rectangle.dashed.badge.record", "Screen Recording adds live window previews — optional.", true};
}

} // namespace

PermissionOnboardingView::PermissionOnboardingView(
    std::shared_ptr<PermissionStatusCoordinator> permissionStatusCoordinator,
    std::function<void()> onContinue, std::function<void()> onNotNow, QWidget* parent)
    : QWidget(parent), permissionStatusCoordinator_(std::move(permissionStatusCoordinator)),
      onContinue_(std::move(onContinue)), onNotNow_(std::move(onNotNow)) {
    setFixedSize(width, height);
    setFont(textStyle(bodySize));
    // Lets the view itself take keyboard focus, by click or by Tab, so that `keyPressEvent` can
    // receive keys when no button has the focus.
    setFocusPolicy(Qt::StrongFocus);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 24, 28, 24);
    column->setSpacing(24);

    auto* symbol = new OnboardingSymbol("rectangle.2.swap", 56, tint, this);
    column->addWidget(symbol, 0, Qt::AlignHCenter);

    auto* welcome = new QVBoxLayout();
    welcome->setSpacing(8);
    welcome->addWidget(makeLabel(QStringLiteral("Welcome to Wendlo"), textStyle(titleSize, QFont::DemiBold),
                                 Qt::black, this),
                       0, Qt::AlignHCenter);
    welcome->addWidget(makeLabel(QStringLiteral("A keyboard-driven window switcher for macOS."),
                                 textStyle(subheadlineSize), secondary, this),
                       0, Qt::AlignHCenter);
    column->addLayout(welcome);

    auto* rows = new QVBoxLayout();
    rows->setContentsMargins(32, 0, 32, 0);
    rows->setSpacing(14);
    // The rows must exist before `renderStatuses` is called below, as it only visits entries of
    // `rows_`. Their order on screen is that of `allPermissionCapabilities`.
    for (PermissionCapability capability : allPermissionCapabilities) {
        rows->addWidget(makeRow(capability));
    }
    column->addLayout(rows);

    auto* note = new QHBoxLayout();
    note->setSpacing(6);
    note->addStretch();
    note->addWidget(new OnboardingSymbol("lock.shield", footnoteSize + 3, secondary, this));
    note->addWidget(
        makeLabel(QStringLiteral("Window contents are never read, and nothing ever leaves your Mac."),
                  textStyle(footnoteSize), secondary, this));
    note->addStretch();
    column->addLayout(note);
    // Takes up the spare height of the fixed-size window, which keeps the buttons at the bottom.
    column->addStretch();

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(12);
    buttons->addStretch();
    notNowButton_ = makeButton(QStringLiteral("Not now"), bodySize, false, this);
    continueButton_ = makeButton(QStringLiteral("Continue"), bodySize, true, this);
    continueButton_->setDefault(true);
    buttons->addWidget(notNowButton_);
    buttons->addWidget(continueButton_);
    buttons->addStretch();
    column->addLayout(buttons);
    // Both callbacks are called without a check, here and in `keyPressEvent`, so the caller must
    // pass non-empty functions; an empty `std::function` would throw.
    connect(notNowButton_, &QPushButton::clicked, this, [this] { onNotNow_(); });
    connect(continueButton_, &QPushButton::clicked, this, [this] { onContinue_(); });

    // The observer captures `this`, so the subscription is kept in a member and lasts as long as
    // the view does.
    statusSubscription_ = permissionStatusCoordinator_->observeStatusByCapability(
        [this](const PermissionStatusSnapshot&) { renderStatuses(); });
    // Shows the snapshot already stored, since `make` filled it before this view was given the
    // coordinator.
    renderStatuses();
}

// Builds one permission row and registers its controls in `rows_`. It leaves the visibility of the
// controls alone, so a `renderStatuses` call has to follow.
QWidget* PermissionOnboardingView::makeRow(PermissionCapability capability) {
    const RowContent content = rowContent(capability);
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);

    auto* symbolFrame = new QWidget(row);
    // A fixed width for the symbol column makes the text of every row start at the same x, 28 + 12
    // = 40, however wide the glyph is.
    symbolFrame->setFixedWidth(28);
    auto* symbolLayout = new QHBoxLayout(symbolFrame);
    symbolLayout->setContentsMargins(0, 0, 0, 0);
    symbolLayout->addWidget(new OnboardingSymbol(content.symbol, title3Size + 5, tint, symbolFrame), 0,
                            Qt::AlignCenter);
    line->addWidget(symbolFrame, 0, Qt::AlignVCenter);

    auto* text = new QVBoxLayout();
    text->setSpacing(2);
    // Centred as one block when the row is taller than its text (a status control taller than it).
    text->addStretch();
    auto* heading = new QHBoxLayout();
    heading->setSpacing(6);
    // The length is passed explicitly, so the name does not have to end in a null character.
    heading->addWidget(makeLabel(
        QString::fromUtf8(displayName(capability).data(), static_cast<int>(displayName(capability).size())),
        textStyle(bodySize, QFont::Medium), Qt::black, row));
    if (content.optional) {
        QLabel* badge =
            makeLabel(QStringLiteral("Optional"), textStyle(caption2Size, QFont::DemiBold), secondary, row);
        // Replaces the style sheet set by `makeLabel` instead of adding to it, which is why the
        // text colour is given again.
        badge->setStyleSheet(
            QStringLiteral("color: %1; background: %2; border-radius: 7px; padding: 2px 6px;")
                .arg(colourName(secondary), colourName(quaternaryFill)));
        heading->addWidget(badge);
    }
    heading->addStretch();
    text->addLayout(heading);
    QLabel* description =
        makeLabel(QString::fromUtf8(content.description), textStyle(calloutSize), secondary, row);
    description->setWordWrap(true);
    text->addWidget(description);
    text->addStretch();
    // The stretch factor gives the text all the width the symbol and status control leave over;
    // the description wraps within it.
    line->addLayout(text, 1);

    Row controls;
    controls.granted = new QWidget(row);
    auto* granted = new QHBoxLayout(controls.granted);
    granted->setContentsMargins(0, 0, 0, 0);
    granted->setSpacing(4);
    granted->addStretch();
    granted->addWidget(
        new OnboardingSymbol("checkmark.circle.fill", calloutSize + 2, green, controls.granted));
    granted->addWidget(
        makeLabel(QStringLiteral("Granted"), textStyle(calloutSize, QFont::Medium), green, controls.granted));
    controls.granted->setAccessibleName(
        QString::fromUtf8(displayName(capability).data(), static_cast<int>(displayName(capability).size())) +
        QStringLiteral(" granted"));
    controls.allow = makeButton(QStringLiteral("Allow…"), calloutSize, false, row);
    controls.openSystemSettings = makeButton(QStringLiteral("Open System Settings"), calloutSize, false, row);
    // The casts give the list a single element type. All three controls share the line, but a
    // layout reserves no room for hidden widgets, so only the chosen one takes up space.
    for (QWidget* control : {controls.granted, static_cast<QWidget*>(controls.allow),
                             static_cast<QWidget*>(controls.openSystemSettings)}) {
        line->addWidget(control, 0, Qt::AlignVCenter | Qt::AlignRight);
    }
    connect(controls.allow, &QPushButton::clicked, this, [this, capability] {
        // Recorded and rendered before the request, so the row already offers "Open System
        // Settings" while the request runs. The explicit render is needed because a refused
        // request leaves the snapshot unchanged, and then no observer call would update the row.
        capabilitiesAlreadyRequested_.insert(capability);
        renderStatuses();
        permissionStatusCoordinator_->requestAccess(capability);
    });
    connect(controls.openSystemSettings, &QPushButton::clicked, this,
            [this, capability] { permissionStatusCoordinator_->openSystemSettings(capability); });
    // Copies three plain pointers; the widgets themselves belong to their Qt parents and are
    // deleted with the row.
    rows_.emplace(capability, controls);
    return row;
}

void PermissionOnboardingView::renderStatuses() {
    const PermissionStatusSnapshot& statuses = permissionStatusCoordinator_->statusByCapability();
    // The three conditions exclude one another, so exactly one control per row is shown. Granted
    // wins over requested: a grant that is given after a request and later withdrawn goes from
    // "Granted" back to "Open System Settings", not to "Allow…", because entries are never removed
    // from the requested set.
    for (auto& [capability, row] : rows_) {
        const auto entry = statuses.find(capability);
        const bool granted = entry != statuses.end() && entry->second == PermissionGrantStatus::granted;
        const bool requested = capabilitiesAlreadyRequested_.contains(capability);
        row.granted->setVisible(granted);
        row.allow->setVisible(!granted && !requested);
        row.openSystemSettings->setVisible(!granted && requested);
    }
    // Applies the new layout now instead of when Qt next handles its posted layout event, so
    // positions are current once this method returns.
    layout()->activate();
}

QWidget* PermissionOnboardingView::statusControl(PermissionCapability capability) const {
    // `at` throws for a capability that has no row.
    const Row& row = rows_.at(capability);
    for (QWidget* control :
         {row.granted, static_cast<QWidget*>(row.allow), static_cast<QWidget*>(row.openSystemSettings)}) {
        // `isHidden` reports what `setVisible` asked for. `isVisible` would be false for every
        // control until the window itself is on screen, so this also works on a view that has not
        // been shown.
        if (!control->isHidden()) {
            return control;
        }
    }
    return nullptr;
}

QString PermissionOnboardingView::statusControlText(PermissionCapability capability) const {
    QWidget* control = statusControl(capability);
    // The granted control is a plain widget, so the cast gives null and the text comes from its
    // child label. The checkmark beside it is not a `QLabel`, so the search cannot pick it up by
    // mistake.
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        return button->text();
    }
    return control ? control->findChild<QLabel*>()->text() : QString();
}

void PermissionOnboardingView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        onNotNow_();
        return;
    case Qt::Key_Return:
    // `Key_Enter` is the keypad key, `Key_Return` the main one.
    case Qt::Key_Enter:
        onContinue_();
        return;
    default:
        // The base class ignores keys it does not use, which lets them travel on to the parent
        // widget; the cases above return early and so keep theirs.
        QWidget::keyPressEvent(event);
    }
}

} // namespace wendlo

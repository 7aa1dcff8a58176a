/*
 * Builds the welcome page once in the constructor and afterwards changes only which controls show
 * and how tall the page is. `makeRow` creates three status controls per permission and records
 * them in `rows_`; `renderStatuses` shows one of the three, chosen from the coordinator's snapshot
 * and the requests already made here. Clicks in a row go to the coordinator, and a changed
 * snapshot comes back through the subscription to be rendered. `fitHeight` follows the
 * held-shortcuts reports in the same way. The rows must exist before the first render, and the
 * notice before the first `fitHeight`.
 */
#include "permissions/window/PermissionOnboardingView.h"

#include "permissions/window/OnboardingSymbol.h"
#include "platform/qt/HeldShortcutsNotice.h"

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

// Keeps the alpha, which plain `name()` drops: `secondary` becomes "#80000000", black at about
// half opacity.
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
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    // Both styles add the same height around the text: 5 px of padding without a border, or 4 px
    // of padding plus a 1 px border.
    button->setStyleSheet(
        prominent
            ? QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                             " padding: 5px 16px; }")
                  .arg(tint.name())
            : QStringLiteral("QPushButton { background: white; color: black; border: 1px solid #c8c8c8;"
                             " border-radius: 6px; padding: 4px 14px; }"));
    return button;
}

QString qString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

struct RowContent {
    const char* symbol;
    DesktopText name;
    DesktopText description;
    bool optional;
};

RowContent rowContent(PermissionCapability capability) {
    if (capability == PermissionCapability::accessibility) {
        return {"accessibility.fill", DesktopText::accessibilityName, DesktopText::accessibilityDescription,
                false};
    }
    return {"rectangle.dashed.badge.record", DesktopText::screenRecordingName,
            DesktopText::screenRecordingDescription, true};
}

} // namespace

// `wording` is kept by reference and must outlive the view. Both callbacks must be set, since
// clicks and keys call them directly. `heldShortcuts` may be null; the height is then fitted once,
// at the end of this constructor.
PermissionOnboardingView::PermissionOnboardingView(
    std::shared_ptr<PermissionStatusCoordinator> permissionStatusCoordinator,
    std::function<void()> onContinue, std::function<void()> onNotNow, QWidget* parent,
    const DesktopWording& wording, std::shared_ptr<HeldShortcuts> heldShortcuts)
    : QWidget(parent), permissionStatusCoordinator_(std::move(permissionStatusCoordinator)),
      onContinue_(std::move(onContinue)), onNotNow_(std::move(onNotNow)), wording_(wording) {
    // `width` and `height` are the class constants, which hide the QWidget functions of those
    // names.
    setFixedSize(width, height);
    setFont(textStyle(bodySize));
    // Lets the view itself hold the keyboard focus, so Escape and Return reach `keyPressEvent`
    // while no button is focused.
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
    welcome->addWidget(makeLabel(qString(wording_.text(DesktopText::welcomeSubtitle)),
                                 textStyle(subheadlineSize), secondary, this),
                       0, Qt::AlignHCenter);
    column->addLayout(welcome);

    auto* rows = new QVBoxLayout();
    rows->setContentsMargins(32, 0, 32, 0);
    rows->setSpacing(14);
    for (PermissionCapability capability : allPermissionCapabilities) {
        rows->addWidget(makeRow(capability));
    }
    heldShortcutsNotice_ = new HeldShortcutsNotice(heldShortcuts, wording_, calloutSize, this);
    rows->addWidget(heldShortcutsNotice_);
    column->addLayout(rows);

    auto* note = new QHBoxLayout();
    note->setSpacing(6);
    note->addStretch();
    note->addWidget(new OnboardingSymbol("lock.shield", footnoteSize + 3, secondary, this));
    note->addWidget(makeLabel(qString(wording_.text(DesktopText::privacyNote)), textStyle(footnoteSize),
                              secondary, this));
    note->addStretch();
    column->addLayout(note);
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
    connect(notNowButton_, &QPushButton::clicked, this, [this] { onNotNow_(); });
    connect(continueButton_, &QPushButton::clicked, this, [this] { onContinue_(); });

    statusSubscription_ = permissionStatusCoordinator_->observeStatusByCapability(
        [this](const PermissionStatusSnapshot&) { renderStatuses(); });
    // The first render is explicit: `makeRow` leaves all three controls of a row unhidden, and the
    // subscription is there for later changes.
    renderStatuses();
    if (heldShortcuts) {
        heldShortcutsSubscription_ =
            heldShortcuts->observe([this](const HeldShortcutsReport&) { fitHeight(); });
    }
    fitHeight();
}

// The notice's own height on top of the window's: every other part keeps its place.
void PermissionOnboardingView::fitHeight() {
    // The notice sits inside the column's margins of 28 and the rows' margins of 32: 560 - 56 - 64
    // = 440. A notice 50 high at that width adds 64, its height plus the row spacing of 14, which
    // makes the page 524 high.
    const int noticeWidth = width - 2 * 28 - 2 * 32;
    // `isVisibleTo` tells whether the notice would show along with the page, so it also answers in
    // the constructor, when `isVisible` would still be false.
    const int extra =
        heldShortcutsNotice_->isVisibleTo(this) ? heldShortcutsNotice_->heightForWidth(noticeWidth) + 14 : 0;
    setFixedSize(width, height + extra);
    // The enclosing window is fixed to the page's size, so the view is expected to fill it.
    // Without a parent, `window()` is the view itself and nothing more needs sizing.
    if (QWidget* top = window(); top != this) {
        top->setFixedSize(size());
    }
}

QWidget* PermissionOnboardingView::makeRow(PermissionCapability capability) {
    const RowContent content = rowContent(capability);
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);

    auto* symbolFrame = new QWidget(row);
    // The fixed width makes the texts of all rows start at the same x; the 20 px symbol is centred
    // in it with 4 px on each side.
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
    heading->addWidget(
        makeLabel(qString(wording_.text(content.name)), textStyle(bodySize, QFont::Medium), Qt::black, row));
    if (content.optional) {
        QLabel* badge =
            makeLabel(QStringLiteral("Optional"), textStyle(caption2Size, QFont::DemiBold), secondary, row);
        // Replaces the style sheet set by `makeLabel`, so the text colour has to be given again.
        badge->setStyleSheet(
            QStringLiteral("color: %1; background: %2; border-radius: 7px; padding: 2px 6px;")
                .arg(colourName(secondary), colourName(quaternaryFill)));
        heading->addWidget(badge);
    }
    heading->addStretch();
    text->addLayout(heading);
    QLabel* description =
        makeLabel(qString(wording_.text(content.description)), textStyle(calloutSize), secondary, row);
    description->setWordWrap(true);
    text->addWidget(description);
    text->addStretch();
    line->addLayout(text, 1);

    Row controls;
    // A container, so that the checkmark and its label are shown and hidden as one.
    controls.granted = new QWidget(row);
    auto* granted = new QHBoxLayout(controls.granted);
    granted->setContentsMargins(0, 0, 0, 0);
    granted->setSpacing(4);
    granted->addStretch();
    granted->addWidget(
        new OnboardingSymbol("checkmark.circle.fill", calloutSize + 2, green, controls.granted));
    granted->addWidget(
        makeLabel(QStringLiteral("Granted"), textStyle(calloutSize, QFont::Medium), green, controls.granted));
    controls.granted->setAccessibleName(qString(wording_.text(content.name)) + QStringLiteral(" granted"));
    controls.allow =
        makeButton(qString(wording_.text(DesktopText::requestAccessButton)), calloutSize, false, row);
    controls.openSystemSettings = makeButton(
        qString(wording_.text(DesktopText::openPermissionSettingsButton)), calloutSize, false, row);
    // All three share the end of the line. A hidden widget takes no room in a Qt layout, so the
    // row is laid out as if it had one control.
    for (QWidget* control : {controls.granted, static_cast<QWidget*>(controls.allow),
                             static_cast<QWidget*>(controls.openSystemSettings)}) {
        line->addWidget(control, 0, Qt::AlignVCenter | Qt::AlignRight);
    }
    connect(controls.allow, &QPushButton::clicked, this, [this, capability] {
        // Recorded and rendered here because a request that leaves the grant missing changes no
        // snapshot, and then no observer would swap the buttons. Rendering first also puts the
        // other button in place before the request runs.
        capabilitiesAlreadyRequested_.insert(capability);
        renderStatuses();
        permissionStatusCoordinator_->requestAccess(capability);
    });
    connect(controls.openSystemSettings, &QPushButton::clicked, this,
            [this, capability] { permissionStatusCoordinator_->openSystemSettings(capability); });
    rows_.emplace(capability, controls);
    return row;
}

void PermissionOnboardingView::renderStatuses() {
    const PermissionStatusSnapshot& statuses = permissionStatusCoordinator_->statusByCapability();
    for (auto& [capability, row] : rows_) {
        const auto entry = statuses.find(capability);
        const bool granted = entry != statuses.end() && entry->second == PermissionGrantStatus::granted;
        // Without settings to open, asking again is the way forward.
        const bool requested =
            capabilitiesAlreadyRequested_.contains(capability) && !row.openSystemSettings->text().isEmpty();
        // The three conditions exclude one another and cover every case: the mark when granted,
        // the request button until it has been pressed, and the settings button after that.
        row.granted->setVisible(granted);
        row.allow->setVisible(!granted && !requested);
        row.openSystemSettings->setVisible(!granted && requested);
    }
    // Applies the layout now instead of waiting for the event loop to deliver the layout request.
    layout()->activate();
}

// Tests `isHidden`, the widget's own flag, because `isVisible` stays false for every control until
// the window is shown. A capability without a row makes `at` throw.
QWidget* PermissionOnboardingView::statusControl(PermissionCapability capability) const {
    const Row& row = rows_.at(capability);
    for (QWidget* control :
         {row.granted, static_cast<QWidget*>(row.allow), static_cast<QWidget*>(row.openSystemSettings)}) {
        if (!control->isHidden()) {
            return control;
        }
    }
    return nullptr;
}

QString PermissionOnboardingView::statusControlText(PermissionCapability capability) const {
    QWidget* control = statusControl(capability);
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        return button->text();
    }
    // The granted control is a plain container, so its text is that of the one label inside it.
    return control ? control->findChild<QLabel*>()->text() : QString();
}

// Gets the keys that a focused child did not take, since Qt passes ignored key events up to the
// parent. Nothing is done after a callback, which may close the window.
void PermissionOnboardingView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        onNotNow_();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        onContinue_();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace wendlo

/*
 * Builds the About pane as one scrolled form and keeps its permission display current. The
 * constructor creates the widgets, wires the buttons to the services, subscribes to changes and
 * finally fills in the permission statuses. After that, timer ticks and application activation
 * both go through advancePermissionRefreshTrigger to showPermissionStatuses, which sets the two
 * badges and the footer. The timer lives between show and hide events, while activation refreshes
 * a hidden pane as well. The update switch is read once during building, whereas the check button
 * also follows an observer.
 */
#include "settings/window/AboutPane.h"

#include "platform/qt/HeldShortcutsNotice.h"

#include <QHBoxLayout>
#include <QPointer>

namespace wendlo {

namespace {

// Decodes UTF-8, so the "—" that stands for a missing identity value comes through intact.
QString qString(const std::string& text) {
    return QString::fromStdString(text);
}

// A button without a title has nothing to do on this desktop and is not shown.
QPushButton* permissionButton(const QString& title, const QString& help) {
    auto* button = new QPushButton(title);
    if (title.isEmpty()) {
        // An explicitly hidden widget stays hidden when its parent is shown, so the button can
        // still go into a row's layout like the others.
        button->hide();
    }
    button->setToolTip(help);
    button->setStyleSheet(QStringLiteral("QPushButton { font-size: 10pt; padding: 3px 4px; }"));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace

AboutPane::AboutPane(const SettingsWindowServices& services, QWidget* parent)
    : QWidget(parent), services_(services) {
    const DesktopWording& wording = *services_.wording;
    // A string_view does not promise a terminating zero, so the length is passed along. The lambda
    // holds wording by reference and is used only inside this constructor.
    const auto text = [&wording](DesktopText key) {
        const std::string_view words = wording.text(key);
        return QString::fromUtf8(words.data(), qsizetype(words.size()));
    };
    GroupedForm* form = GroupedForm::fillingScrolled(this);

    QWidget* about = form->addSection(QStringLiteral("About"));
    GroupedForm::addRow(
        about, GroupedForm::labelledRow(QStringLiteral("Wendlo"),
                                        settingsLabel(qString(applicationVersionString(services.identity)),
                                                      12, SettingsColors::secondaryText)));
    GroupedForm::addRow(
        about, GroupedForm::labelledRow(text(DesktopText::bundleIdentifierLabel),
                                        settingsLabel(qString(bundleIdentifierText(services.identity)), 12,
                                                      SettingsColors::secondaryText)));
    GroupedForm::addFooter(about, GroupedForm::footerLabel(text(DesktopText::aboutFooter)));

    QWidget* updates = form->addSection(QStringLiteral("Updates"));
    automaticChecks_ = new SwitchToggle(QStringLiteral("Automatically check for updates"));
    automaticChecks_->setChecked(services.softwareUpdates->automaticallyChecksForUpdates());
    GroupedForm::addRow(updates, GroupedForm::labelledRow(automaticChecks_->text(), automaticChecks_));
    checkNow_ = new QPushButton(QStringLiteral("Check for Updates Now"));
    checkNow_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    checkNow_->setEnabled(services.softwareUpdates->canCheckForUpdates());
    auto* checkRow = new QWidget;
    auto* checkLayout = new QHBoxLayout(checkRow);
    checkLayout->setContentsMargins(0, 4, 0, 4);
    checkLayout->addWidget(checkNow_);
    checkLayout->addStretch(1);
    GroupedForm::addRow(updates, checkRow);
    GroupedForm::addFooter(
        updates, GroupedForm::footerLabel(QStringLiteral(
                     "Wendlo checks in the background and offers new versions when they are available.")));

    QWidget* permissions = form->addSection(QStringLiteral("Permissions"));
    // The stretch pushes the button to the right edge. A negative spacing leaves the style's own
    // in place: both permission rows pass 12, the welcome row passes -1 and a null badge.
    const auto permissionRow = [](const QString& title, QWidget* badge, QPushButton* button, int spacing) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 4, 0, 4);
        layout->setSpacing(0);
        auto* leading = new QHBoxLayout;
        if (spacing >= 0) {
            leading->setSpacing(spacing);
        }
        leading->addWidget(settingsLabel(title, 11, SettingsColors::primaryText));
        if (badge) {
            leading->addWidget(badge, 0, Qt::AlignVCenter);
        }
        layout->addLayout(leading);
        layout->addStretch(1);
        layout->addWidget(button);
        return row;
    };
    accessibilityBadge_ = new PermissionStatusBadge;
    QPushButton* openAccessibility = permissionButton(text(DesktopText::accessibilitySettingsButton),
                                                      text(DesktopText::accessibilityHelp));
    GroupedForm::addRow(permissions, permissionRow(text(DesktopText::accessibilityRow), accessibilityBadge_,
                                                   openAccessibility, 12));
    // Without this service no row is added and heldShortcutsNotice_ keeps its null default, so
    // callers of heldShortcutsNotice() must expect null.
    if (services_.heldShortcuts) {
        auto* noticeRow = new QWidget;
        heldShortcutsNotice_ = new HeldShortcutsNotice(services_.heldShortcuts, wording, 11, noticeRow);
        auto* noticeLayout = new QVBoxLayout(noticeRow);
        noticeLayout->setContentsMargins(0, 2, 0, 6);
        noticeLayout->addWidget(heldShortcutsNotice_);
        GroupedForm::addRow(permissions, noticeRow);
    }
    screenRecordingBadge_ = new PermissionStatusBadge;
    QPushButton* openScreenRecording = permissionButton(text(DesktopText::screenRecordingSettingsButton),
                                                        text(DesktopText::screenRecordingHelp));
    GroupedForm::addRow(permissions, permissionRow(text(DesktopText::screenRecordingRow),
                                                   screenRecordingBadge_, openScreenRecording, 12));
    QPushButton* showAgain =
        permissionButton(QStringLiteral("Show again"),
                         QStringLiteral("Re-display the welcome screen that walks through the permissions."));
    GroupedForm::addRow(permissions, permissionRow(QStringLiteral("Welcome window"), nullptr, showAgain, -1));
    // Starts empty; showPermissionStatuses supplies the text at the end of the constructor and on
    // each refresh.
    permissionsFooter_ = GroupedForm::footerLabel({});
    GroupedForm::addFooter(permissions, permissionsFooter_);
    form->finish();

    // The handlers capture copies of the service handles, not the pane. Passing this as the
    // context makes Qt drop the connections when the pane is destroyed.
    auto updateService = services_.softwareUpdates;
    // Uses clicked and not toggled: toggled would also fire when setChecked changes the switch
    // from code, and would write that value back to the service.
    connect(automaticChecks_, &QAbstractButton::clicked, this,
            [updateService](bool checked) { updateService->setAutomaticallyChecksForUpdates(checked); });
    connect(checkNow_, &QPushButton::clicked, this, [updateService] { updateService->checkForUpdates(); });
    auto permissionsService = services_.permissions;
    connect(openAccessibility, &QPushButton::clicked, this, [permissionsService] {
        permissionsService->openSystemSettings(PermissionCapability::accessibility);
    });
    connect(openScreenRecording, &QPushButton::clicked, this, [permissionsService] {
        permissionsService->openSystemSettings(PermissionCapability::screenRecording);
    });
    // The callback may be empty, in which case a click does nothing.
    auto showWelcomeWindow = services_.showWelcomeWindow;
    connect(showAgain, &QPushButton::clicked, this, [showWelcomeWindow] {
        if (showWelcomeWindow) {
            showWelcomeWindow();
        }
    });

    // Becomes null when the pane is destroyed, so a callback arriving after that does nothing
    // instead of touching dead widgets.
    QPointer<AboutPane> self(this);
    canCheckSubscription_ = updateService->observeCanCheckForUpdates([self](const bool& canCheck) {
        if (self) {
            self->checkNow_->setEnabled(canCheck);
        }
    });
    becameActiveSubscription_ = observeNotification(
        services_.defaultCenter, ApplicationNotification::didBecomeActive, [self](const Notification&) {
            if (self) {
                self->advancePermissionRefreshTrigger();
            }
        });
    // Needs the badges and the footer label to exist already. Calling it directly leaves
    // permissionRefreshTrigger_ at 0, as the first display does not count as a refresh.
    showPermissionStatuses();
}

// Covers a pane destroyed while still visible: once this destructor has finished, the base class
// can no longer reach the hideEvent override.
AboutPane::~AboutPane() {
    stopPermissionPolling();
}

// Only schedules the timer; the statuses stay as last read until a tick or an activation.
void AboutPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    startPermissionPolling();
}

void AboutPane::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    stopPermissionPolling();
}

// Stops an earlier timer first, because a second show event with no hide in between would
// otherwise leave two running.
void AboutPane::startPermissionPolling() {
    stopPermissionPolling();
    QPointer<AboutPane> self(this);
    permissionPollTimer_ = services_.runLoop->scheduleTimer(
        permissionPollInterval, TimerRepetition::repeating, RunLoopMode::defaultMode, [self] {
            if (self) {
                self->advancePermissionRefreshTrigger();
            }
        });
}

// Invalidates before letting go, since the pointer is shared and dropping this reference alone
// need not end the timer. The null pointer makes isPolling() false and turns a repeated call into
// a no-op.
void AboutPane::stopPermissionPolling() {
    if (permissionPollTimer_) {
        permissionPollTimer_->invalidate();
        permissionPollTimer_.reset();
    }
}

// The counter tells how many refreshes have run: three timer ticks and one activation since
// construction give 4.
void AboutPane::advancePermissionRefreshTrigger() {
    ++permissionRefreshTrigger_;
    showPermissionStatuses();
}

// Asks the service for both permissions afresh. The footer depends on accessibility alone: with
// that granted and Screen Recording not, the granted text still shows.
void AboutPane::showPermissionStatuses() {
    const bool accessibility =
        services_.permissions->status(PermissionCapability::accessibility) == PermissionGrantStatus::granted;
    accessibilityBadge_->setGranted(accessibility);
    screenRecordingBadge_->setGranted(services_.permissions->status(PermissionCapability::screenRecording) ==
                                      PermissionGrantStatus::granted);
    const std::string_view footer = services_.wording->text(
        accessibility ? DesktopText::permissionsFooterGranted : DesktopText::permissionsFooterNotGranted);
    permissionsFooter_->setText(QString::fromUtf8(footer.data(), qsizetype(footer.size())));
}

// A capability other than accessibility yields the Screen Recording badge, so a further enumerator
// would need its own case here.
PermissionStatusBadge* AboutPane::badge(PermissionCapability capability) const {
    return capability == PermissionCapability::accessibility ? accessibilityBadge_ : screenRecordingBadge_;
}

QString AboutPane::permissionsFooterText() const {
    return permissionsFooter_->text();
}

} // namespace wendlo

/*
 * Builds the About tab from three sections and keeps its permission badges current. The
 * constructor creates the rows, connects the buttons to the services, subscribes to changes and
 * fills in the permission texts once. After that, a repeating timer that runs while the pane is
 * shown, and the notification that the application became active, both lead to the same refresh,
 * which queries the permission service again and updates badges and footer together.
 */
#include "settings/window/AboutPane.h"

#include <QHBoxLayout>
#include <QPointer>

namespace wendlo {

namespace {

QString qString(const std::string& text) {
    return QString::fromStdString(text);
}

QPushButton* permissionButton(const QString& title, const QString& help) {
    auto* button = new QPushButton(title);
    button->setToolTip(help);
    button->setStyleSheet(QStringLiteral("QPushButton { font-size: 10pt; padding: 3px 4px; }"));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace

AboutPane::AboutPane(const SettingsWindowServices& services, QWidget* parent)
    : QWidget(parent), services_(services) {
    auto* form = new GroupedForm(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(form);

    QWidget* about = form->addSection(QStringLiteral("About"));
    GroupedForm::addRow(
        about, GroupedForm::labelledRow(QStringLiteral("Wendlo"),
                                        settingsLabel(qString(applicationVersionString(services.identity)),
                                                      12, SettingsColors::secondaryText)));
    GroupedForm::addRow(
        about, GroupedForm::labelledRow(QStringLiteral("Bundle ID"),
                                        settingsLabel(qString(bundleIdentifierText(services.identity)), 12,
                                                      SettingsColors::secondaryText)));
    GroupedForm::addFooter(about,
                           GroupedForm::footerLabel(QStringLiteral(
                               "Wendlo is a keyboard-driven window switcher for macOS, ordered by recency. "
                               "Customize the hold modifier and cycling behavior on the Shortcuts tab.")));

    QWidget* updates = form->addSection(QStringLiteral("Updates"));
    automaticChecks_ = new SwitchToggle(QStringLiteral("Automatically check for updates"));
    // Shows the service's current setting. The switch is later connected through its clicked
    // signal, which a call to setChecked does not emit, so this does not write the setting back.
    automaticChecks_->setChecked(services.softwareUpdates->automaticallyChecksForUpdates());
    GroupedForm::addRow(updates, GroupedForm::labelledRow(automaticChecks_->text(), automaticChecks_));
    checkNow_ = new QPushButton(QStringLiteral("Check for Updates Now"));
    checkNow_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Gives the button its state at construction; the subscription made further down follows later
    // changes.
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
    // Lays out a title with an optional badge on the left and the button pushed to the right edge
    // by the stretch. The welcome row passes a null badge and a spacing of -1.
    const auto permissionRow = [](const QString& title, QWidget* badge, QPushButton* button, int spacing) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 4, 0, 4);
        layout->setSpacing(0);
        auto* leading = new QHBoxLayout;
        // A negative spacing leaves the layout's own default in place, while 12 sets exactly 12
        // pixels between title and badge.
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
    QPushButton* openAccessibility = permissionButton(
        QStringLiteral("Open Accessibility Settings…"),
        QStringLiteral(
            "Wendlo needs Accessibility access to list your windows, switch between them, and react to "
            "Option-Tab."));
    GroupedForm::addRow(permissions, permissionRow(QStringLiteral("Accessibility access"),
                                                   accessibilityBadge_, openAccessibility, 12));
    screenRecordingBadge_ = new PermissionStatusBadge;
    QPushButton* openScreenRecording =
        permissionButton(QStringLiteral("Open Screen Recording Settings…"),
                         QStringLiteral("Optional — adds live window previews to the switcher cards."));
    GroupedForm::addRow(permissions, permissionRow(QStringLiteral("Screen Recording access"),
                                                   screenRecordingBadge_, openScreenRecording, 12));
    QPushButton* showAgain =
        permissionButton(QStringLiteral("Show again"),
                         QStringLiteral("Re-display the welcome screen that walks through the permissions."));
    GroupedForm::addRow(permissions, permissionRow(QStringLiteral("Welcome window"), nullptr, showAgain, -1));
    // Created empty, because its text depends on the accessibility status; showPermissionStatuses
    // fills it in at the end of the constructor.
    permissionsFooter_ = GroupedForm::footerLabel({});
    GroupedForm::addFooter(permissions, permissionsFooter_);
    form->finish();

    // The button handlers capture copies of the service members instead of the pane, so they use
    // none of its state. Passing the pane as the context object ends the connections when it is
    // destroyed.
    auto updateService = services_.softwareUpdates;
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
    auto showWelcomeWindow = services_.showWelcomeWindow;
    connect(showAgain, &QPushButton::clicked, this, [showWelcomeWindow] {
        // The callback may be empty, and calling an empty std::function would throw, so the button
        // then does nothing.
        if (showWelcomeWindow) {
            showWelcomeWindow();
        }
    });

    // The QPointer becomes null once the pane is destroyed, so a callback that arrives late does
    // nothing instead of touching a dead widget.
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
    // Must come after both badges and the footer exist. It gives them their first contents without
    // waiting for the timer or an activation.
    showPermissionStatuses();
}

// The timer has to be stopped here: once this destructor has finished, a hide during the base
// class's teardown no longer reaches the hideEvent override below.
AboutPane::~AboutPane() {
    stopPermissionPolling();
}

// Polling follows visibility, so a hidden pane does not query the permission service on a timer.
// Showing starts the timer but does not itself refresh the badges.
void AboutPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    startPermissionPolling();
}

void AboutPane::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    stopPermissionPolling();
}

void AboutPane::startPermissionPolling() {
    // Qt can deliver another show event without this pane having stopped its timer, so any earlier
    // timer is ended first and at most one runs.
    stopPermissionPolling();
    QPointer<AboutPane> self(this);
    permissionPollTimer_ = services_.runLoop->scheduleTimer(
        permissionPollInterval, TimerRepetition::repeating, RunLoopMode::defaultMode, [self] {
            if (self) {
                self->advancePermissionRefreshTrigger();
            }
        });
}

void AboutPane::stopPermissionPolling() {
    if (permissionPollTimer_) {
        // Invalidating stops the timer itself, and the reset records that none is running, which
        // makes a repeated call, such as hiding followed by destruction, harmless.
        permissionPollTimer_->invalidate();
        permissionPollTimer_.reset();
    }
}

void AboutPane::advancePermissionRefreshTrigger() {
    ++permissionRefreshTrigger_;
    showPermissionStatuses();
}

// Reads both permissions afresh on each call and keeps no copy. The footer depends on
// accessibility alone: with it granted and screen recording denied, the text still says that
// windows can be switched.
void AboutPane::showPermissionStatuses() {
    const bool accessibility =
        services_.permissions->status(PermissionCapability::accessibility) == PermissionGrantStatus::granted;
    accessibilityBadge_->setGranted(accessibility);
    screenRecordingBadge_->setGranted(services_.permissions->status(PermissionCapability::screenRecording) ==
                                      PermissionGrantStatus::granted);
    permissionsFooter_->setText(
        accessibility
            ? QStringLiteral("Wendlo can list and switch your windows. Screen Recording is optional — it "
                             "only adds live previews.")
            : QStringLiteral("Wendlo cannot switch windows without Accessibility. Click \"Open Accessibility "
                             "Settings…\", then enable Wendlo in the list."));
}

// Any capability other than accessibility gives the screen-recording badge, so a new capability
// would need its own case here. The pane keeps ownership of the returned widget.
PermissionStatusBadge* AboutPane::badge(PermissionCapability capability) const {
    return capability == PermissionCapability::accessibility ? accessibilityBadge_ : screenRecordingBadge_;
}

QString AboutPane::permissionsFooterText() const {
    return permissionsFooter_->text();
}

} // namespace wendlo

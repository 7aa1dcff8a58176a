/*
 * Builds the General pane and ties its controls to the preferences store, the login-item service
 * and the Screen Recording grant. Clicks write to the store through modifyPreferences, and the
 * store's observer passes records to showPreferences, which sets the controls without emitting the
 * signals that write, so no loop arises. Launch at login stays outside this path: it goes through
 * the configurator and is read back from it. The previews section also depends on the permission
 * status, which refreshPreviewsSection reads on each preferences change and each activation.
 */
#include "settings/window/GeneralPane.h"

#include "settings/LaunchAtLoginConfigurator.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

namespace wendlo {

namespace {

// The position in these arrays is the segment index that titles, selection and click handlers
// share, so grid is 1 in all three. Reordering an array moves the segments without changing which
// value a title stores.
constexpr SwitcherOverlayLayoutStyle layoutStyles[] = {SwitcherOverlayLayoutStyle::row,
                                                       SwitcherOverlayLayoutStyle::grid};
constexpr SwitcherCardSize cardSizes[] = {SwitcherCardSize::small, SwitcherCardSize::medium,
                                          SwitcherCardSize::large};

// The type of Value picks the matching segmentTitle overload and the count comes from the array's
// type, so a value added to an array gets its segment without a change here.
template <class Value, std::size_t count>
QStringList segmentTitles(const Value (&values)[count]) {
    QStringList titles;
    for (Value value : values) {
        titles << QString::fromUtf8(segmentTitle(value).data(), qsizetype(segmentTitle(value).size()));
    }
    return titles;
}

// Gives 1 for medium in cardSizes. A value missing from the array gives 0, so the picker shows its
// first segment while the stored value stays as it is.
template <class Value, std::size_t count>
int indexOf(const Value (&values)[count], Value value) {
    for (std::size_t index = 0; index < count; ++index) {
        if (values[index] == value) {
            return int(index);
        }
    }
    return 0;
}

} // namespace

// Widgets come first, then the handlers, the subscriptions and the first fill from the store. The
// launch-at-login switch is not set here; it gets its state from the first show event.
GeneralPane::GeneralPane(const SettingsWindowServices& services, QWidget* parent)
    : QWidget(parent), services_(services),
      launchAtLoginConfigurator_(std::make_unique<LaunchAtLoginConfigurator>(services.loginItems)) {
    const DesktopWording& wording = *services_.wording;
    const auto text = [&wording](DesktopText key) {
        const std::string_view words = wording.text(key);
        return QString::fromUtf8(words.data(), qsizetype(words.size()));
    };
    GroupedForm* form = GroupedForm::fillingScrolled(this);

    QWidget* startup = form->addSection(QStringLiteral("Startup"));
    launchAtLogin_ = new SwitchToggle(QStringLiteral("Launch Wendlo at login"));
    GroupedForm::addRow(startup, GroupedForm::labelledRow(launchAtLogin_->text(), launchAtLogin_));
    GroupedForm::addFooter(startup, GroupedForm::footerLabel(text(DesktopText::launchAtLoginFooter)));

    QWidget* menuBar = form->addSection(text(DesktopText::menuBarSection));
    menuBarIcon_ = new SwitchToggle(text(DesktopText::menuBarIconToggle));
    GroupedForm::addRow(menuBar, GroupedForm::labelledRow(menuBarIcon_->text(), menuBarIcon_));
    GroupedForm::addFooter(menuBar, GroupedForm::footerLabel(text(DesktopText::menuBarIconFooter)));

    QWidget* previews = form->addSection(QStringLiteral("Previews"));
    previews_ = new SwitchToggle(QStringLiteral("Show live window previews"));
    GroupedForm::addRow(previews, GroupedForm::labelledRow(previews_->text(), previews_));
    // Both footers go into the same slot of the section, and refreshPreviewsSection shows one
    // while hiding the other.
    previewsGrantedFooter_ = GroupedForm::footerLabel(
        QStringLiteral("Cards show a live preview of each window. When off, cards show app icons only."));
    GroupedForm::addFooter(previews, previewsGrantedFooter_);
    // A wrapper, so that one setVisible call covers the text and its button. A button hidden for
    // lack of a title stays hidden when the wrapper is shown.
    previewsRequirementFooter_ = new QWidget;
    auto* requirement = new QVBoxLayout(previewsRequirementFooter_);
    requirement->setContentsMargins(0, 0, 0, 0);
    requirement->setSpacing(6);
    requirement->addWidget(GroupedForm::footerLabel(text(DesktopText::previewsRequirement)));
    auto* openSettings = new QPushButton(text(DesktopText::previewsOpenSettingsButton));
    if (openSettings->text().isEmpty()) {
        openSettings->hide(); // nothing to open on this desktop
    }
    QFont smallFont = openSettings->font();
    smallFont.setPointSize(10);
    openSettings->setFont(smallFont);
    openSettings->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    requirement->addWidget(openSettings, 0, Qt::AlignLeft);
    GroupedForm::addFooter(previews, previewsRequirementFooter_);

    QWidget* layoutSection = form->addSection(QStringLiteral("Layout"));
    layoutPicker_ = new SegmentedPicker(QStringLiteral("Layout"), segmentTitles(layoutStyles));
    GroupedForm::addRow(layoutSection, GroupedForm::labelledRow(layoutPicker_->label(), layoutPicker_));
    cardSizePicker_ = new SegmentedPicker(QStringLiteral("Card size"), segmentTitles(cardSizes));
    GroupedForm::addRow(layoutSection, GroupedForm::labelledRow(cardSizePicker_->label(), cardSizePicker_));
    GroupedForm::addFooter(layoutSection, GroupedForm::footerLabel(QStringLiteral(
                                              "Row keeps every window on one line and wraps into a grid "
                                              "automatically when there are too many.")));
    form->finish();

    // The handlers below keep a reference to this store, so it has to outlive the pane.
    PreferencesProviding& store = *services_.preferences;
    // The click has already flipped the switch; reading the state back undoes that if the change
    // did not take effect.
    connect(launchAtLogin_, &QAbstractButton::clicked, this, [this](bool checked) {
        launchAtLoginConfigurator_->setLaunchAtLoginEnabled(checked);
        refreshLaunchAtLoginState();
    });
    // Sets one field inside the record the store hands over, so this pane never writes back an old
    // copy of the other fields.
    connect(menuBarIcon_, &QAbstractButton::clicked, this, [&store](bool checked) {
        store.modifyPreferences(
            [checked](SwitcherPreferences& preferences) { preferences.menuBarIconVisible = checked; });
    });
    connect(previews_, &QAbstractButton::clicked, this, [&store](bool checked) {
        store.modifyPreferences(
            [checked](SwitcherPreferences& preferences) { preferences.thumbnailsEnabled = checked; });
    });
    // The index is a position in layoutStyles because the picker was filled from that array: a
    // click on the second segment stores grid.
    connect(layoutPicker_, &SegmentedPicker::picked, this, [&store](int index) {
        store.modifyPreferences([index](SwitcherPreferences& preferences) {
            preferences.overlayLayoutStyle = layoutStyles[index];
        });
    });
    connect(cardSizePicker_, &SegmentedPicker::picked, this, [&store](int index) {
        store.modifyPreferences(
            [index](SwitcherPreferences& preferences) { preferences.cardSize = cardSizes[index]; });
    });
    auto permissions = services_.permissions;
    connect(openSettings, &QPushButton::clicked, this,
            [permissions] { permissions->openSystemSettings(PermissionCapability::screenRecording); });

    QPointer<GeneralPane> self(this);
    preferencesSubscription_ = store.observePreferences([self](const SwitcherPreferences& preferences) {
        if (self) {
            self->showPreferences(preferences);
        }
    });
    // The grant can change in the system settings while another application is in front, so coming
    // back is the moment to look again. The counter covers these checks only, not those made by
    // showPreferences.
    becameActiveSubscription_ = observeNotification(
        services_.defaultCenter, ApplicationNotification::didBecomeActive, [self](const Notification&) {
            if (self) {
                ++self->permissionRefreshTrigger_;
                self->refreshPreviewsSection();
            }
        });
    // Has to follow the creation of the widgets, since it touches both previews footers as well as
    // the controls.
    showPreferences(store.preferences());
}

// Defined here because the header only forward-declares LaunchAtLoginConfigurator, and unique_ptr
// needs the complete type to delete it.
GeneralPane::~GeneralPane() = default;

void GeneralPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshLaunchAtLoginState();
}

// Sets the field and the switch from one reading, so launchAtLoginEnabled() reports the last state
// read, not a live one. setChecked does not emit clicked, so this cannot start another change.
void GeneralPane::refreshLaunchAtLoginState() {
    launchAtLoginEnabled_ = launchAtLoginConfigurator_->isLaunchAtLoginEnabled();
    launchAtLogin_->setChecked(launchAtLoginEnabled_);
}

// Serves both the first fill and later changes. A record with grid and large selects segments 1
// and 2.
void GeneralPane::showPreferences(const SwitcherPreferences& preferences) {
    menuBarIcon_->setChecked(preferences.menuBarIconVisible);
    previews_->setChecked(preferences.thumbnailsEnabled);
    layoutPicker_->showSelectedIndex(indexOf(layoutStyles, preferences.overlayLayoutStyle));
    cardSizePicker_->showSelectedIndex(indexOf(cardSizes, preferences.cardSize));
    refreshPreviewsSection();
}

// Leaves the checked state alone: with thumbnailsEnabled true and no grant, the switch is disabled
// but still on, and becomes usable at the next check after the grant.
void GeneralPane::refreshPreviewsSection() {
    const bool granted = services_.permissions->status(PermissionCapability::screenRecording) ==
                         PermissionGrantStatus::granted;
    previews_->setEnabled(granted);
    previewsGrantedFooter_->setVisible(granted);
    previewsRequirementFooter_->setVisible(!granted);
}

} // namespace wendlo

/*
 * Makes the settings window on demand, keeps its entry in the program's window list, and operates
 * its controls by label. A notification only records the wanted pane, and switches an existing
 * window to it; `showWindow` creates, selects, shows and lists the window in that order.
 * `listedWindow_` is set while the window has an entry, and the hidden handler clears it, so
 * closing by the user and by `closeWindow` end the same way. `toggle` and `pick` click the real
 * widgets, so they run the same code as a user's click.
 */
#include "settings/window/SettingsWindowController.h"

#include "settings/SettingsNavigation.h"
#include "settings/window/SettingsWindow.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>

namespace wendlo {

SettingsWindowController::SettingsWindowController(SettingsWindowServices services)
    : services_(std::move(services)) {
    // The handler captures `this`. The subscription is the last member declared and so the first
    // destroyed, which ends the observation before `window_` goes away.
    openSettingsPaneSubscription_ = observeNotification(
        services_.defaultCenter, openSettingsPaneNotification,
        [this](const Notification& notification) { handleOpenSettingsPane(notification); });
}

SettingsWindowController::~SettingsWindowController() {
    // The list's snapshot writer refers to this controller: the entry goes with it.
    windowWasHidden();
    if (window_) {
        // Both handlers capture `this`, so they are cleared before the members are torn down and
        // the window can no longer call back into the controller.
        window_->setHiddenHandler({});
        window_->setTitleHandler({});
    }
}

void SettingsWindowController::windowWasHidden() {
    if (listedWindow_ && services_.applicationWindows) {
        services_.applicationWindows->windowWillClose(*listedWindow_);
    }
    // Resetting the identifier makes a second call harmless, as when the window is hidden first
    // and the controller destroyed later.
    listedWindow_.reset();
}

void SettingsWindowController::handleOpenSettingsPane(const Notification& notification) {
    const std::string* value = notification.userInfoValue<std::string>(settingsPaneUserInfoKey);
    const std::optional<SettingsPane> pane = value ? settingsPaneFromRawValue(*value) : std::nullopt;
    // A missing or unrecognised pane name leaves the earlier request in place.
    if (!pane) {
        return;
    }
    requestedPane_ = *pane;
    if (window_) {
        window_->selectPane(*pane);
    }
}

void SettingsWindowController::showWindow() {
    if (!window_) {
        // A QWidget cannot be created without a QApplication; a plain core or GUI application is
        // not enough. The cast also yields null when there is no application at all.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
            return;
        }
        window_ = std::make_unique<SettingsWindow>(services_, requestedPane_);
        window_->setHiddenHandler([this] { windowWasHidden(); });
        window_->setTitleHandler([this] {
            if (listedWindow_ && services_.applicationWindows) {
                services_.applicationWindows->windowTitleDidChange(*listedWindow_, windowTitle());
            }
        });
    }
    // The pane is selected before the window is listed, so the entry starts with the right title.
    // This runs on each call, so a tab the user clicked meanwhile gives way to the last requested
    // pane.
    window_->selectPane(requestedPane_);
    window_->show();
    // Calling `showWindow` on a window that is already listed only raises it and adds no second
    // entry.
    if (!listedWindow_ && services_.applicationWindows) {
        listedWindow_ = services_.applicationWindows->windowDidOpen(
            windowTitle(), ApplicationWindowStyle::titled,
            [this](const std::string& path) { return renderToPng(path).hasValue(); });
    }
    // The offscreen platform of simulations and tests has no stacking order to change.
    if (QGuiApplication::platformName() != QStringLiteral("offscreen")) {
        window_->raise();
        window_->activateWindow();
    }
}

void SettingsWindowController::closeWindow() {
    if (window_) {
        window_->close();
    }
}

bool SettingsWindowController::isWindowVisible() const {
    return window_ && window_->isVisible();
}

SettingsPane SettingsWindowController::selectedPane() const {
    return window_ ? window_->selectedPane() : requestedPane_;
}

std::string SettingsWindowController::windowTitle() const {
    return window_ ? window_->windowTitle().toStdString() : std::string();
}

namespace {

QString qString(const std::string& text) {
    return QString::fromStdString(text);
}

std::string onOff(bool on) {
    return on ? "on" : "off";
}

} // namespace

Expected<std::string> SettingsWindowController::toggle(const std::string& label) {
    if (!isWindowVisible()) {
        return Failure("the settings window is not open");
    }
    QWidget* pane = window_->paneWidget(window_->selectedPane());
    // The search covers nested children of the shown pane only. The first switch with the label
    // decides the result, so a disabled one fails at once.
    for (SwitchToggle* control : pane->findChildren<SwitchToggle*>()) {
        if (control->text() != qString(label)) {
            continue;
        }
        if (!control->isEnabled()) {
            return Failure("\"" + label + "\" is greyed out");
        }
        const bool before = control->isChecked();
        // `click` runs the connected slots before it returns, so the state read afterwards is the
        // settled one, as in "off → on".
        control->click();
        return "\"" + label + "\": " + onOff(before) + " → " + onOff(control->isChecked());
    }
    return Failure("the " + std::string(paneTitle(window_->selectedPane())) + " pane has no switch \"" +
                   label + "\"");
}

Expected<std::string> SettingsWindowController::pick(const std::string& label, const std::string& option) {
    if (!isWindowVisible()) {
        return Failure("the settings window is not open");
    }
    QWidget* pane = window_->paneWidget(window_->selectedPane());
    for (SegmentedPicker* picker : pane->findChildren<SegmentedPicker*>()) {
        if (picker->label() != qString(label)) {
            continue;
        }
        const QStringList segments = picker->segments();
        const int before = picker->selectedIndex();
        if (!picker->clickSegment(qString(option))) {
            return Failure("\"" + label + "\" has no option \"" + option + "\" (" +
                           segments.join(QStringLiteral(", ")).toStdString() + ")");
        }
        // The earlier index is -1 when no segment was chosen, which must not be used on the list.
        // After a successful click the index is expected to be valid, and the answer reads like
        // "Medium → Large".
        const std::string previous = before >= 0 ? segments[before].toStdString() : std::string("none");
        return "\"" + label + "\": " + previous + " → " + segments[picker->selectedIndex()].toStdString();
    }
    return Failure("the " + std::string(paneTitle(window_->selectedPane())) + " pane has no picker \"" +
                   label + "\"");
}

Expected<void> SettingsWindowController::renderToPng(const std::string& path) const {
    if (!window_) {
        return Failure("the settings window is not open");
    }
    // `grab` paints the widget into a pixmap itself, so the window has to exist but need not be
    // visible.
    const QImage image = window_->grab().toImage();
    if (!image.save(qString(path), "PNG")) {
        return Failure("cannot write " + path);
    }
    return {};
}

} // namespace wendlo

/*
 * Gives tests a real settings window whose services are held in memory, so that they can set up a
 * state and see what the window did with it. A test adjusts the fakes, opens the window, then
 * clicks controls found by their text. Results are read from the labels, from the counters and
 * lists in the fakes, or from the bytes that the preferences store left in the simulated defaults.
 * The fixture keeps hold of the same objects it hands to the window, so both sides see each
 * change.
 */
#pragma once

#include "platform/InMemoryNotificationCenter.h"
#include "platform/Logging.h"
#include "platform/simulated/SimulatedLoginItemService.h"
#include "platform/simulated/SimulatedRunLoop.h"
#include "platform/simulated/SimulatedUserDefaults.h"
#include "settings/PreferencesStore.h"
#include "settings/window/SettingsWindow.h"
#include "support/QtTestApplication.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace wendlo::testing {

class FakePermissionStatus final : public PermissionStatusProviding {
public:
    PermissionGrantStatus status(PermissionCapability capability) const override {
        ++statusReads;
        // at throws for a capability that has no entry, so one added to the window's panes needs
        // an entry in statuses too.
        return statuses.at(capability);
    }
    // Neither recorded nor answered with a grant: statuses change only when a test writes to them.
    void requestAccess(PermissionCapability) override {}
    void openSystemSettings(PermissionCapability capability) override {
        openedSettings.push_back(capability);
    }

    std::map<PermissionCapability, PermissionGrantStatus> statuses{
        {PermissionCapability::accessibility, PermissionGrantStatus::granted},
        {PermissionCapability::screenRecording, PermissionGrantStatus::granted}};
    std::vector<PermissionCapability> openedSettings;
    mutable int statusReads = 0;
};

class FakeSoftwareUpdateService final : public SoftwareUpdateService {
public:
    bool canCheckForUpdates() const override { return canCheck.get(); }
    [[nodiscard]] Subscription observeCanCheckForUpdates(std::function<void(const bool&)> observer) override {
        return canCheck.observe(std::move(observer));
    }
    bool automaticallyChecksForUpdates() const override { return automaticallyChecks; }
    void setAutomaticallyChecksForUpdates(bool enabled) override { automaticallyChecks = enabled; }
    // Counts the call whatever canCheck says, so a check started while checking is disallowed
    // still shows up in the count.
    void checkForUpdates() override { ++checks; }

    // Observable, so a test can change it under an open window; automaticallyChecks is a plain
    // field, and writing to it tells nobody.
    ObservableValue<bool> canCheck{true};
    bool automaticallyChecks = true;
    int checks = 0;
};

// A settings window over a real preferences store on simulated defaults, fakes of the permission and
// update services, a simulated login-item registry and a virtual-time run loop.
class SettingsWindowTest : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so none of them may create a widget, which
    // needs the application; window therefore starts out null.
    SettingsWindowTest() { qtTestApplication(); }

    SettingsWindowServices services() {
        SettingsWindowServices services;
        services.preferences = store;
        services.permissions = permissions;
        services.softwareUpdates = updates;
        services.loginItems = loginItems;
        services.runLoop = runLoop;
        services.defaultCenter = defaultCenter;
        services.identity = {CFValue::string("1.4"), CFValue::string("27"),
                             std::string("tech.quillon.wendlo")};
        services.showWelcomeWindow = [this] { ++welcomeWindowPresentations; };
        return services;
    }

    SettingsWindow& openWindow(SettingsPane pane = SettingsPane::general) {
        // A second call builds the new window before the old one is destroyed, and leaves
        // references and widget pointers from the first one dangling.
        window = std::make_unique<SettingsWindow>(services(), pane);
        window->show();
        return *window;
    }

    std::string storedRecord() const {
        const auto bytes = userDefaults->dataForKey(preferencesDefaultsKey);
        // An empty string comes back both when nothing is stored and when the stored record has no
        // bytes.
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }

    template <class Control>
    Control* control(SettingsPane pane, const QString& name) {
        for (Control* candidate : window->paneWidget(pane)->template findChildren<Control*>()) {
            if (candidate->text() == name) {
                return candidate;
            }
        }
        // ADD_FAILURE marks the test as failed but lets it run on, and unlike FAIL it can be used
        // in a function that returns a value; the caller then receives null.
        ADD_FAILURE() << "no control " << name.toStdString();
        return nullptr;
    }

    void clickSwitch(SettingsPane pane, const QString& label) {
        QTest::mouseClick(control<SwitchToggle>(pane, label), Qt::LeftButton);
    }

    // The picker is matched by its label and the segment by its button's text. A picker with the
    // right label but no such segment doesn't end the search; the failure is recorded only once no
    // picker is left.
    void clickSegment(SettingsPane pane, const QString& picker, const QString& segment) {
        for (SegmentedPicker* candidate : window->paneWidget(pane)->findChildren<SegmentedPicker*>()) {
            if (candidate->label() != picker) {
                continue;
            }
            for (QPushButton* button : candidate->findChildren<QPushButton*>()) {
                if (button->text() == segment) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    return;
                }
            }
        }
        ADD_FAILURE() << "no segment " << segment.toStdString() << " of " << picker.toStdString();
    }

    // Every text the pane shows, in widget order.
    QStringList labelTexts(SettingsPane pane) const {
        QStringList texts;
        for (QLabel* label : window->paneWidget(pane)->findChildren<QLabel*>()) {
            // Chosen by having text, at any depth in the pane; whether a label is hidden makes no
            // difference.
            if (!label->text().isEmpty()) {
                texts << label->text();
            }
        }
        return texts;
    }

    std::shared_ptr<RecordingLogSink> log = std::make_shared<RecordingLogSink>();
    // Initialised from log, so log has to be declared first; standing ahead of the other members,
    // both also outlive them.
    ScopedLogSink logScope{log};
    std::shared_ptr<SimulatedRunLoop> runLoop = std::make_shared<SimulatedRunLoop>();
    std::shared_ptr<SimulatedUserDefaults> userDefaults = std::make_shared<SimulatedUserDefaults>();
    std::shared_ptr<PreferencesStore> store = std::make_shared<PreferencesStore>(userDefaults);
    std::shared_ptr<FakePermissionStatus> permissions = std::make_shared<FakePermissionStatus>();
    std::shared_ptr<FakeSoftwareUpdateService> updates = std::make_shared<FakeSoftwareUpdateService>();
    std::shared_ptr<SimulatedLoginItemService> loginItems = std::make_shared<SimulatedLoginItemService>();
    std::shared_ptr<InMemoryNotificationCenter> defaultCenter =
        std::make_shared<InMemoryNotificationCenter>();
    int welcomeWindowPresentations = 0;
    // Declared last so that it is destroyed first, while the services it was given and the counter
    // its welcome callback writes to still exist.
    std::unique_ptr<SettingsWindow> window;
};

} // namespace wendlo::testing

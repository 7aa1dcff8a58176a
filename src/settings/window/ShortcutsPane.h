#pragma once

#include "settings/window/SettingsControls.h"
#include "settings/window/SettingsWindowServices.h"

#include <QScrollArea>
#include <QWidget>
#include <vector>

namespace wendlo {

// Every gesture of the switcher and the launcher with its keys, and the three keyboard preferences.
// The key caps built on the hold modifier and the dimming of the rows of switched-off gestures follow
// the preferences at once. Scrolls when the window is too short for all five sections. Keys are named
// in the desktop's words; while another program keeps some of the shortcuts, a notice at the top says
// which and how to free them.
class ShortcutsPane final : public QScrollArea {
    Q_OBJECT
public:
    explicit ShortcutsPane(const SettingsWindowServices& services, QWidget* parent = nullptr);

    // One gesture row as shown: its description, its key cap and whether it is dimmed.
    struct ShownRow {
        QString section;
        QString description;
        QString keys;
        bool dimmed;
    };
    std::vector<ShownRow> shownRows() const;
    class HeldShortcutsNotice* heldShortcutsNotice() const {
        return heldShortcutsNotice_;
    }

private:
    struct Row {
        QString section;
        QLabel* description;
        KeyCap* keyCap;
        QWidget* widget;
        bool dimmed = false;
    };
    enum class Dimming { never, sameApplicationCyclingOff, reverseCyclingOff };
    enum class ModifierKeys { fixed, modifierFirst, modifierLast };

    QWidget* addSection(QVBoxLayout* layout, const QString& title, const QString& note);
    void addRow(QWidget* box, const QString& section, const QString& description, const QString& keys,
                ModifierKeys modifierKeys, Dimming dimming);
    void showPreferences(const SwitcherPreferences& preferences);

    struct RowBinding {
        std::size_t row;
        QString keys;
        ModifierKeys modifierKeys;
        Dimming dimming;
    };
    std::vector<Row> rows_;
    std::vector<RowBinding> bindings_;
    SegmentedPicker* holdModifierPicker_ = nullptr;
    SwitchToggle* reverseCycling_ = nullptr;
    SwitchToggle* sameApplicationCycling_ = nullptr;
    std::shared_ptr<PreferencesProviding> preferences_;
    const DesktopWording& wording_;
    class HeldShortcutsNotice* heldShortcutsNotice_ = nullptr;
    Subscription preferencesSubscription_;
};

} // namespace wendlo

/*
 * Lays out the list of shortcuts and the controls that change them, then keeps both in step with
 * the stored preferences. The constructor builds everything once; `addRow` records each row in
 * `rows_` and the way it depends on the preferences in `bindings_`. A click on a control writes to
 * the store, and the store's observer calls `showPreferences`, which updates the controls, key
 * caps and dimming. The rows and controls must therefore exist before `showPreferences` first
 * runs.
 */
#include "settings/window/ShortcutsPane.h"

#include "platform/qt/HeldShortcutsNotice.h"
#include "settings/SettingsPaneTexts.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPointer>

namespace wendlo {

namespace {

// The position here is the picker's segment index. `showPreferences` has the same order written
// out, with control as 1 and anything else as 0, so a change of order must be made in both places.
constexpr SwitcherHoldModifier holdModifiers[] = {SwitcherHoldModifier::option,
                                                  SwitcherHoldModifier::control};

QString qString(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

// `services.wording` and `services.preferences` are dereferenced during construction, so neither
// may be null.
ShortcutsPane::ShortcutsPane(const SettingsWindowServices& services, QWidget* parent)
    : QScrollArea(parent), preferences_(services.preferences), wording_(*services.wording) {
    const auto text = [this](DesktopText key) { return qString(wording_.text(key)); };
    const QString tab = text(DesktopText::tabKey);
    const QString joiner = text(DesktopText::keyJoiner);
    // The content follows the width of the viewport, which is why the horizontal bar can be off
    // and only the height scrolls.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("shortcutsContent"));
    // The selector names this one widget, so the transparent background is not inherited by the
    // labels and boxes inside it.
    content->setStyleSheet(QStringLiteral("#shortcutsContent { background: transparent; }"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(18);

    heldShortcutsNotice_ = new HeldShortcutsNotice(services.heldShortcuts, wording_, 12, content);
    layout->addWidget(heldShortcutsNotice_);

    const QString systemWide = QStringLiteral("System-wide");
    QWidget* box =
        addSection(layout, systemWide,
                   QStringLiteral("These fire from any app. Hold the modifier and tap the key to open the "
                                  "switcher; release the modifier to switch. Everything below only fires "
                                  "while an overlay is visible."));
    // The keys are given without the modifier, which `showPreferences` puts in front. With a glyph
    // "Alt", a joiner "+" and a tab key "Tab", the cap would read "Alt+Tab".
    addRow(box, systemWide, QStringLiteral("Switch windows"), joiner + tab, ModifierKeys::modifierFirst,
           Dimming::never);
    // This row fades while the matching switch under Options is off.
    addRow(box, systemWide, QStringLiteral("Cycle windows of the current app"), joiner + QStringLiteral("`"),
           ModifierKeys::modifierFirst, Dimming::sameApplicationCyclingOff);
    addRow(box, systemWide, QStringLiteral("Open the launcher"), text(DesktopText::launcherKeys),
           ModifierKeys::fixed, Dimming::never);

    box = addSection(layout, QStringLiteral("Hold modifier"), text(DesktopText::holdModifierNote));
    QStringList modifierLabels;
    // Labels are added in the order of `holdModifiers`, so that a picked segment number can index
    // that array directly.
    for (SwitcherHoldModifier modifier : holdModifiers) {
        modifierLabels << qString(holdModifierPickerLabel(wording_, modifier));
    }
    holdModifierPicker_ = new SegmentedPicker(QStringLiteral("Hold modifier"), modifierLabels);
    holdModifierPicker_->setMaximumWidth(240);
    auto* pickerRow = new QWidget(box);
    auto* pickerLayout = new QHBoxLayout(pickerRow);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    pickerLayout->addWidget(settingsLabel(QStringLiteral("Hold modifier"), 12, SettingsColors::primaryText));
    pickerLayout->addStretch(1);
    pickerLayout->addWidget(holdModifierPicker_);
    box->layout()->addWidget(pickerRow);

    const QString switcherOpen = QStringLiteral("While the switcher is open");
    box = addSection(layout, switcherOpen,
                     QStringLiteral("Consumed by the switcher — they never reach the app underneath."));
    addRow(box, switcherOpen, QStringLiteral("Cycle forward"), tab, ModifierKeys::fixed, Dimming::never);
    addRow(box, switcherOpen, QStringLiteral("Cycle backward"), text(DesktopText::shiftTabKey),
           ModifierKeys::fixed, Dimming::reverseCyclingOff);
    addRow(box, switcherOpen, QStringLiteral("Move selection"), QStringLiteral("← ↑ ↓ →"),
           ModifierKeys::fixed, Dimming::never);
    // The trailing space separates the word from the modifier glyph that is appended after it.
    addRow(box, switcherOpen, QStringLiteral("Switch to selection"), QStringLiteral("release "),
           ModifierKeys::modifierLast, Dimming::never);
    addRow(box, switcherOpen, QStringLiteral("Cancel"), text(DesktopText::escapeKey), ModifierKeys::fixed,
           Dimming::never);

    const QString launcherOpen = QStringLiteral("While the launcher is open");
    box = addSection(
        layout, launcherOpen,
        QStringLiteral("Type to search — every other keystroke goes to the launcher while it is open."));
    addRow(box, launcherOpen, QStringLiteral("Switch between windows and apps"),
           text(DesktopText::launcherKeys), ModifierKeys::fixed, Dimming::never);
    addRow(box, launcherOpen, QStringLiteral("Move selection"), text(DesktopText::launcherMoveKeys),
           ModifierKeys::fixed, Dimming::never);
    addRow(box, launcherOpen, QStringLiteral("Activate selection"), text(DesktopText::returnKey),
           ModifierKeys::fixed, Dimming::never);
    addRow(box, launcherOpen, QStringLiteral("Close"), text(DesktopText::escapeKey), ModifierKeys::fixed,
           Dimming::never);

    box = addSection(layout, QStringLiteral("Options"),
                     QStringLiteral("Disabled gestures pass their keys through to the focused app."));
    reverseCycling_ = new SwitchToggle(text(DesktopText::reverseCyclingToggle));
    sameApplicationCycling_ = new SwitchToggle(QStringLiteral("Cycle windows of the current app"));
    for (SwitchToggle* toggle : {reverseCycling_, sameApplicationCycling_}) {
        auto* row = new QWidget(box);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        // Taking the text from the switch keeps the visible label identical to the name by which
        // the switch is found.
        rowLayout->addWidget(settingsLabel(toggle->text(), 12, SettingsColors::primaryText));
        rowLayout->addStretch(1);
        rowLayout->addWidget(toggle);
        box->layout()->addWidget(row);
    }
    layout->addStretch(1);
    // The scroll area takes ownership of the content. It is handed over only now because a layout
    // given to the widget after `setWidget` would leave it invisible.
    setWidget(content);

    // The slots below hold a plain reference to the store, so it must outlive the pane. Passing
    // `this` as the context makes Qt drop the connections when the pane is destroyed.
    PreferencesProviding& store = *preferences_;
    connect(holdModifierPicker_, &SegmentedPicker::picked, this, [&store](int index) {
        store.modifyPreferences([index](SwitcherPreferences& preferences) {
            preferences.shortcutConfiguration.holdModifier = holdModifiers[index];
        });
    });
    // `clicked` is used and not `toggled`, because `setChecked` in `showPreferences` emits only
    // the latter. Listening to `toggled` would write every refresh back to the store.
    connect(reverseCycling_, &QAbstractButton::clicked, this, [&store](bool checked) {
        store.modifyPreferences(
            [checked](SwitcherPreferences& preferences) { preferences.reverseCyclingEnabled = checked; });
    });
    connect(sameApplicationCycling_, &QAbstractButton::clicked, this, [&store](bool checked) {
        store.modifyPreferences([checked](SwitcherPreferences& preferences) {
            preferences.sameApplicationCyclingEnabled = checked;
        });
    });
    // The pointer turns null when the pane is destroyed, so a notification that still arrives is
    // ignored.
    QPointer<ShortcutsPane> self(this);
    preferencesSubscription_ = store.observePreferences([self](const SwitcherPreferences& preferences) {
        if (self) {
            self->showPreferences(preferences);
        }
    });
    // Until this first call the key caps lack their modifier and the controls do not reflect the
    // stored values.
    showPreferences(store.preferences());
}

// Returns the inner box and not the whole section, because callers add their rows to the box's
// layout. The widgets start without a parent and get one when their layouts are attached to
// `layout`.
QWidget* ShortcutsPane::addSection(QVBoxLayout* layout, const QString& title, const QString& note) {
    auto* section = new QWidget;
    auto* sectionLayout = new QVBoxLayout(section);
    sectionLayout->setContentsMargins(0, 0, 0, 0);
    sectionLayout->setSpacing(6);
    QLabel* titleLabel = settingsLabel(title, 13, SettingsColors::primaryText);
    QFont titleFont = titleLabel->font();
    titleFont.setWeight(QFont::DemiBold);
    titleLabel->setFont(titleFont);
    sectionLayout->addWidget(titleLabel);
    sectionLayout->addWidget(settingsLabel(note, 10, SettingsColors::secondaryText, true));
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("groupBox"));
    // Asks Qt to paint the style sheet's background for this plain widget.
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#groupBox { background: rgba(0, 0, 0, 10); border: 1px solid #dcdcdc;"
                                      " border-radius: 8px; }"));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(12, 4 + 6, 12, 4 + 6);
    boxLayout->setSpacing(8);
    sectionLayout->addWidget(box);
    layout->addWidget(section);
    return box;
}

void ShortcutsPane::addRow(QWidget* box, const QString& section, const QString& description,
                           const QString& keys, ModifierKeys modifierKeys, Dimming dimming) {
    auto* row = new QWidget(box);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    QLabel* label = settingsLabel(description, 12, SettingsColors::primaryText);
    auto* keyCap = new KeyCap(keys);
    rowLayout->addWidget(label);
    rowLayout->addStretch(1);
    rowLayout->addWidget(keyCap);
    box->layout()->addWidget(row);
    // The size is read before the row is added, so it is the index the row is about to get: the
    // third row is bound to 2. Swapping the two lines would make each binding point one past its
    // row. An index also stays valid when `rows_` grows and moves its elements.
    bindings_.push_back({rows_.size(), keys, modifierKeys, dimming});
    rows_.push_back({section, label, keyCap, row});
}

// Applies a full set of preferences to the pane and can be called repeatedly with the same values.
// It changes the controls by code, which does not emit the signals that write to the store.
void ShortcutsPane::showPreferences(const SwitcherPreferences& preferences) {
    holdModifierPicker_->showSelectedIndex(
        preferences.shortcutConfiguration.holdModifier == SwitcherHoldModifier::control ? 1 : 0);
    reverseCycling_->setChecked(preferences.reverseCyclingEnabled);
    sameApplicationCycling_->setChecked(preferences.sameApplicationCyclingEnabled);
    const QString glyph =
        qString(holdModifierGlyph(wording_, preferences.shortcutConfiguration.holdModifier));
    // Each cap is rebuilt from the keys stored in the binding, not from the text it shows, so
    // changing the modifier replaces the old glyph instead of adding another.
    for (const RowBinding& binding : bindings_) {
        Row& row = rows_[binding.row];
        switch (binding.modifierKeys) {
        case ModifierKeys::fixed:
            row.keyCap->setText(binding.keys);
            break;
        case ModifierKeys::modifierFirst:
            row.keyCap->setText(glyph + binding.keys);
            break;
        case ModifierKeys::modifierLast:
            row.keyCap->setText(binding.keys + glyph);
            break;
        }
        // A row with `Dimming::never` matches neither test and stays at full strength. With
        // reverse cycling off and the other option on, only "Cycle backward" is dimmed.
        const bool dimmed =
            (binding.dimming == Dimming::sameApplicationCyclingOff &&
             !preferences.sameApplicationCyclingEnabled) ||
            (binding.dimming == Dimming::reverseCyclingOff && !preferences.reverseCyclingEnabled);
        // Skips rows whose dimming has not changed, which avoids a new style sheet and effect on
        // each update. It has to come after the key cap is set, since the modifier can change
        // while the dimming does not.
        if (dimmed == row.dimmed) {
            continue;
        }
        row.dimmed = dimmed;
        row.description->setStyleSheet(
            QStringLiteral("color: %1; background: transparent;")
                .arg((dimmed ? SettingsColors::secondaryText : SettingsColors::primaryText).name()));
        if (dimmed) {
            auto* effect = new QGraphicsOpacityEffect(row.widget);
            effect->setOpacity(0.5);
            // The effect covers the whole row, key cap included. The widget owns it, and setting
            // null in the other branch deletes it and restores full opacity.
            row.widget->setGraphicsEffect(effect);
        } else {
            row.widget->setGraphicsEffect(nullptr);
        }
    }
}

// Reads the texts back from the widgets, so the result is what is displayed at the moment,
// modifier glyphs included. Rows come in the order `addRow` added them, and later changes do not
// affect the returned copy.
std::vector<ShortcutsPane::ShownRow> ShortcutsPane::shownRows() const {
    std::vector<ShownRow> shown;
    for (const Row& row : rows_) {
        shown.push_back({row.section, row.description->text(), row.keyCap->text(), row.dimmed});
    }
    return shown;
}

} // namespace wendlo

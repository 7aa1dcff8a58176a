#pragma once

#include <QAbstractButton>
#include <QButtonGroup>
#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

namespace wendlo {

// The controls the settings panes are built from, drawn the same on every system (their own painting
// and colours, DejaVu Sans), so that renders of the window are stable.

namespace SettingsColors {
inline const QColor windowBackground{0xEC, 0xEC, 0xEC};
inline const QColor sectionBackground{0xFF, 0xFF, 0xFF};
inline const QColor separator{0xE0, 0xE0, 0xE0};
inline const QColor primaryText{0x1D, 0x1D, 0x1F};
inline const QColor secondaryText{0x6E, 0x6E, 0x73};
inline const QColor quaternaryFill{0xE3, 0xE3, 0xE8};
inline const QColor accent{0x00, 0x7A, 0xFF};
inline const QColor granted{0x28, 0xA7, 0x45};
inline const QColor notGranted{0xF5, 0x8A, 0x07};
} // namespace SettingsColors

// A switch-style toggle. Its text is not drawn (the row's label is) but names the control, for the
// simulation and for assistive technology.
class SwitchToggle final : public QAbstractButton {
    Q_OBJECT
public:
    explicit SwitchToggle(const QString& label, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {38, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A segmented picker: one exclusive segment per option, named by `label` (not drawn by the picker).
class SegmentedPicker final : public QWidget {
    Q_OBJECT
public:
    SegmentedPicker(const QString& label, const QStringList& segments, QWidget* parent = nullptr);

    QString label() const { return label_; }
    QStringList segments() const { return segments_; }
    int selectedIndex() const;
    // Shows `index` as chosen without telling anyone.
    void showSelectedIndex(int index);
    // Chooses the segment titled `segment` as a click would; false when there is none.
    bool clickSegment(const QString& segment);

Q_SIGNALS:
    void picked(int index);

private:
    QString label_;
    QStringList segments_;
    QButtonGroup group_;
};

// A key cap: the keys in a monospaced font on a rounded, filled rectangle.
class KeyCap final : public QLabel {
    Q_OBJECT
public:
    explicit KeyCap(const QString& keys, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// "Granted" in green with a check mark, or "Not granted" in orange with a warning sign, on a capsule.
class PermissionStatusBadge final : public QWidget {
    Q_OBJECT
public:
    explicit PermissionStatusBadge(QWidget* parent = nullptr);
    void setGranted(bool granted);
    QString text() const;
    QColor badgeColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool isGranted_ = false;
};

// A grouped form: sections of a plain header, a white rounded box of rows and a footnote footer.
class GroupedForm final : public QWidget {
    Q_OBJECT
public:
    explicit GroupedForm(QWidget* parent = nullptr);
    // A form that fills `pane` and scrolls when the pane is shorter than it (a short screen).
    static GroupedForm* fillingScrolled(QWidget* pane);

    // A new section; add rows with `addRow`, then set the footer.
    QWidget* addSection(const QString& header);
    static void addRow(QWidget* section, QWidget* row);
    // A row of a label on the left and `control` on the right.
    static QWidget* labelledRow(const QString& label, QWidget* control);
    static QLabel* footerLabel(const QString& text);
    // A footer under the section's box; a section may hold several and show one at a time.
    static void addFooter(QWidget* section, QWidget* footer);
    void finish();

private:
    QVBoxLayout* layout_;
};

// A label in the given size and colour, wrapping when asked.
QLabel* settingsLabel(const QString& text, int pointSize, const QColor& color, bool wraps = false);

} // namespace wendlo

/*
 * Builds a fixed-size window around a tab widget and keeps its title in step with the shown tab.
 * The order of `allSettingsPanes` defines the tab indexes, and `selectedPane` and `selectPane`
 * translate between the two by position. A change of tab, by mouse or by code, arrives through
 * `currentChanged` at `showTitle`, which sets the title and then runs the title handler. The
 * height comes from the screen's available area and also decides which panes may show scroll bars.
 */
#include "settings/window/SettingsWindow.h"

#include "settings/window/SettingsPaneSymbol.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QScreen>
#include <QScrollArea>

namespace wendlo {

namespace {

QString qString(std::string_view text) {
    // A string_view need not end in a null character, so the length is passed along with the
    // pointer.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// One look on every system: DejaVu Sans and our own light palette, whatever the desktop's theme.
void applyLook(QWidget& window) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(12);
    window.setFont(font);
    QPalette palette;
    palette.setColor(QPalette::Window, SettingsColors::windowBackground);
    palette.setColor(QPalette::WindowText, SettingsColors::primaryText);
    palette.setColor(QPalette::Base, SettingsColors::sectionBackground);
    palette.setColor(QPalette::Text, SettingsColors::primaryText);
    palette.setColor(QPalette::Button, QColor(0xFA, 0xFA, 0xFA));
    palette.setColor(QPalette::ButtonText, SettingsColors::primaryText);
    palette.setColor(QPalette::Highlight, SettingsColors::accent);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.setStyleSheet(QStringLiteral(
        "QTabWidget::pane { border: 1px solid #d4d4d4; border-radius: 6px; background: #ececec; top: -1px; }"
        "QTabWidget::tab-bar { alignment: center; }"
        "QTabBar::tab { background: #f6f6f6; color: #1d1d1f; border: 1px solid #c7c7cc; padding: 5px 18px;"
        " margin: 0px; font-size: 12pt; }"
        "QTabBar::tab:first { border-top-left-radius: 6px; border-bottom-left-radius: 6px; }"
        "QTabBar::tab:last { border-top-right-radius: 6px; border-bottom-right-radius: 6px; }"
        "QTabBar::tab:selected { background: #007aff; color: white; border-color: #007aff; }"
        "QPushButton { background: #fafafa; color: #1d1d1f; border: 1px solid #c7c7cc; border-radius: 5px;"
        " padding: 3px 10px; }"
        "QPushButton:disabled { color: #a1a1a6; background: #f2f2f2; }"
        "QScrollArea { background: transparent; }"
        "QScrollArea > QWidget > QWidget { background: transparent; }"));
}

} // namespace

SettingsWindow::SettingsWindow(const SettingsWindowServices& services, SettingsPane initialPane)
    : QWidget(nullptr, Qt::Window) {
    applyLook(*this);
    tabs_ = new QTabWidget(this);
    tabs_->setDocumentMode(false);
    tabs_->setIconSize(QSize(14, 14));
    // The panes are made without a parent; `addTab` hands them to the tab widget, which then owns
    // them. They must exist before the loop, because `paneWidget` returns these members.
    general_ = new GeneralPane(services);
    shortcuts_ = new ShortcutsPane(services);
    about_ = new AboutPane(services);
    for (SettingsPane pane : allSettingsPanes) {
        tabs_->addTab(paneWidget(pane), settingsPaneIcon(pane, 14, SettingsColors::primaryText, Qt::white),
                      qString(paneTitle(pane)));
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs_, 0, Qt::AlignCenter);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the full content height is assumed, which gives the 600-point window.
    fitToScreenHeight(screen ? screen->availableGeometry().height() : contentHeight);
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { showTitle(); });
    selectPane(initialPane);
    // If `initialPane` is already the current tab, `selectPane` emits no signal, so the first
    // title has to be set here.
    showTitle();
}

// The frame allowance is taken off only when the screen is shorter than the content: 700 gives
// 600, 540 gives 500, and 300 gives 320, because the minimum wins over 260 even though the window
// is then taller than the screen.
int SettingsWindow::fittedHeight(int availableHeight) {
    if (availableHeight >= contentHeight) {
        return contentHeight;
    }
    return std::max(minimumHeight, availableHeight - frameAllowance);
}

void SettingsWindow::fitToScreenHeight(int availableHeight) {
    const int height = fittedHeight(availableHeight);
    tabs_->setFixedSize(contentWidth, height);
    setFixedSize(contentWidth, height);
    // At full height General and About fit as they are, About unless it tells of held shortcuts:
    // only a short screen, or that notice, needs their scroll bars.
    for (QWidget* pane : {static_cast<QWidget*>(general_), static_cast<QWidget*>(about_)}) {
        // The shortcuts pane is left out because it sets its own policy to show a bar as needed.
        // The notice is looked up at the time of this call.
        const bool mayOverflow = height < contentHeight || (pane == about_ && about_->heldShortcutsNotice());
        // Only scroll areas directly under the pane are changed; one nested deeper keeps its own
        // policy.
        for (QScrollArea* area : pane->findChildren<QScrollArea*>(Qt::FindDirectChildrenOnly)) {
            area->setVerticalScrollBarPolicy(mayOverflow ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        }
    }
}

QWidget* SettingsWindow::paneWidget(SettingsPane pane) const {
    switch (pane) {
    case SettingsPane::general:
        return general_;
    case SettingsPane::shortcuts:
        return shortcuts_;
    case SettingsPane::about:
        return about_;
    }
    // Reached only by a value outside the enumerators.
    return general_;
}

SettingsPane SettingsWindow::selectedPane() const {
    // The index is -1 when there is no current tab, so the range is checked before it is used on
    // the array.
    const int index = tabs_->currentIndex();
    return index >= 0 && index < int(std::size(allSettingsPanes)) ? allSettingsPanes[index]
                                                                  : SettingsPane::general;
}

void SettingsWindow::selectPane(SettingsPane pane) {
    for (std::size_t index = 0; index < std::size(allSettingsPanes); ++index) {
        if (allSettingsPanes[index] == pane) {
            // Selecting the tab that is already current emits nothing, so the title handler does
            // not run again.
            tabs_->setCurrentIndex(int(index));
        }
    }
}

void SettingsWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, for example when the window is minimised.
    // The handler is skipped then, as the program has not hidden or closed the window.
    if (hiddenHandler_ && !event->spontaneous()) {
        hiddenHandler_();
    }
}

void SettingsWindow::showTitle() {
    // The title is set before the handler runs, so a handler that reads `windowTitle` gets the new
    // one.
    setWindowTitle(QStringLiteral("Wendlo Settings — ") + qString(paneTitle(selectedPane())));
    if (titleHandler_) {
        titleHandler_();
    }
}

} // namespace wendlo

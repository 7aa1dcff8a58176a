#include "app/shell/ShellDialogs.h"
#include "app/updates/QtUpdateUserInterface.h"
#include "support/QtTestApplication.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstdlib>
#include <gtest/gtest.h>

namespace wendlo {
namespace {

template <class Dialog>
Dialog* shownTopLevel() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

// With WENDLO_SCREENSHOTS set, the dialog as drawn, for a person to look at.
void keepPicture(QWidget& dialog, const char* name) {
    if (const char* folder = std::getenv("WENDLO_SCREENSHOTS"); folder && *folder) {
        dialog.grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
    }
}

// Whether the label's text takes one line at the width the dialog gave it.
bool onOneLine(const QLabel& label) {
    const QRect wrapped = label.fontMetrics().boundingRect(QRect(0, 0, label.contentsRect().width(), 1000),
                                                           Qt::TextWordWrap, label.text());
    return wrapped.height() < 2 * label.fontMetrics().lineSpacing();
}

// Each update result is a message box with a title, an icon and its sentence on one line.
TEST(UpdateDialogs, EachResultIsAMessageBoxWithItsTextUnbroken) {
    testing::qtTestApplication();
    QtUpdateUserInterface interface;
    interface.showNoUpdateAvailable("0.1.0 (1)");
    auto* box = shownTopLevel<QMessageBox>();
    ASSERT_TRUE(box);
    QApplication::processEvents();
    keepPicture(*box, "update-up-to-date");
    EXPECT_EQ(box->windowTitle(), "Software Update");
    EXPECT_EQ(box->text(), "You're up to date!");
    EXPECT_EQ(box->icon(), QMessageBox::Information);
    ASSERT_EQ(box->buttons().size(), 1);
    for (QLabel* label : box->findChildren<QLabel*>()) {
        if (label->text() == "Wendlo 0.1.0 (1) is currently the newest version available.") {
            EXPECT_TRUE(onOneLine(*label)) << label->width();
        }
    }
    box->close();
}

TEST(AboutPanel, NamesTheProgramAndItsVersionWithRoomAround) {
    testing::qtTestApplication();
    QMessageBox* box = makeAboutPanel();
    box->show();
    QApplication::processEvents();
    keepPicture(*box, "about-panel");
    EXPECT_EQ(box->windowTitle(), "About Wendlo");
    EXPECT_GE(box->width(), 300);
    EXPECT_TRUE(box->informativeText().contains("Version "));
    box->close();
}

// The report to copy when no mail program answers: all of it, and Copy puts it on the clipboard.
TEST(BugReportDialog, ShowsTheWholeReportAndCopiesIt) {
    testing::qtTestApplication();
    const std::string report = "To: bugs@example.org\nSubject: Wendlo bug report\n\nDescribe what happened";
    QDialog* dialog = makeBugReportDialog(report);
    dialog->show();
    QApplication::processEvents();
    keepPicture(*dialog, "bug-report");
    auto* text = dialog->findChild<QPlainTextEdit*>("bugReportText");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->toPlainText().toStdString(), report);
    EXPECT_TRUE(text->isReadOnly());
    dialog->findChild<QPushButton*>("copyBugReport")->click();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), report);
    dialog->close();
}

} // namespace
} // namespace wendlo

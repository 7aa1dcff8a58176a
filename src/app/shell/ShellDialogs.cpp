/*
 * Builds the shell's two dialogs and returns them without showing them. Each deletes itself on
 * close, so a pointer kept by the caller goes stale then. The About panel sets its texts first and
 * has its labels widened to fit them afterwards, while the bug report dialog is laid out by hand
 * around a read-only text field. No state is kept outside the dialogs.
 */
#include "app/shell/ShellDialogs.h"

#include "app/diagnostics/BugReportComposer.h"
#include "app/diagnostics/MainBundle.h"
#include "app/shell/ShellImages.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocumentFragment>
#include <QVBoxLayout>
#include <algorithm>

namespace wendlo {

// The labels are found by the object names Qt gives them inside a QMessageBox. Call this once the
// texts are set, since they are what is measured; a label that does not exist is skipped.
void keepLinesWhole(QMessageBox& box, int maximumWidth) {
    for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
        auto* label = box.findChild<QLabel*>(QString::fromLatin1(name));
        if (!label) {
            continue;
        }
        int widest = 0;
        // Rich text is measured without its tags, which would otherwise count towards the width.
        const QString plain = Qt::mightBeRichText(label->text())
                                  ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                                  : label->text();
        for (const QString& line : plain.split(QLatin1Char('\n'))) {
            widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
        }
        // With the default limit of 460, a widest line of 300 pixels gives a minimum of 304, and
        // one of 600 gives 460.
        label->setMinimumWidth(std::min(maximumWidth, widest + 4));
    }
}

QMessageBox* makeAboutPanel() {
    auto* box = new QMessageBox();
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QStringLiteral("About Wendlo"));
    box->setTextFormat(Qt::RichText);
    box->setText(QStringLiteral("<span style=\"font-size: 15pt; font-weight: 600;\">Wendlo</span>"));
    box->setInformativeText(
        QStringLiteral("Version %1\nA keyboard-driven window switcher.")
            .arg(QString::fromStdString(BugReportComposer::applicationVersionString(*wendloMainBundle()))));
    const QPixmap logo = namedShellImage("AboutPanelLogo", 64);
    if (!logo.isNull()) {
        box->setIconPixmap(logo);
    }
    box->setStandardButtons(QMessageBox::Ok);
    keepLinesWhole(*box);
    if (box->layout()) {
        box->layout()->setContentsMargins(24, 20, 24, 16);
        box->layout()->setSpacing(12);
    }
    return box;
}

QDialog* makeBugReportDialog(const std::string& report) {
    auto* dialog = new QDialog();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Report a Bug"));
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(10);
    auto* explanation =
        new QLabel(QStringLiteral("No mail program opened the bug report. Copy it and send it "
                                  "from any mail program to the address on its first line."),
                   dialog);
    explanation->setWordWrap(true);
    layout->addWidget(explanation);
    auto* text = new QPlainTextEdit(QString::fromStdString(report), dialog);
    text->setObjectName(QStringLiteral("bugReportText"));
    text->setReadOnly(true);
    // Unwrapped, a long line scrolls sideways and stays one line, so the first line the
    // explanation points to is easy to tell.
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont monospace(QStringLiteral("DejaVu Sans Mono"));
    monospace.setPixelSize(12);
    text->setFont(monospace);
    text->setMinimumSize(560, 300);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    QPushButton* copy = buttons->addButton(QStringLiteral("Copy"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("copyBugReport"));
    // The action role does not close the dialog, so the text can be copied again; the whole report
    // is taken, whatever is selected.
    QObject::connect(copy, &QPushButton::clicked, dialog,
                     [text] { QGuiApplication::clipboard()->setText(text->toPlainText()); });
    // Close has the reject role, so the button box reports it as `rejected`, not as a click to
    // handle here.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return dialog;
}

} // namespace wendlo

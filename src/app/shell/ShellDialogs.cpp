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
#include <QVBoxLayout>

namespace wendlo {

QMessageBox* makeAboutPanel() {
    auto* box = new QMessageBox();
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QStringLiteral("About Wendlo"));
    box->setTextFormat(Qt::RichText);
    box->setText(QStringLiteral("<p style=\"margin: 4px 24px 0 0;\"><span style=\"font-size: 15pt; "
                                "font-weight: 600;\">Wendlo</span></p>"));
    box->setInformativeText(
        QStringLiteral("<p style=\"margin: 6px 24px 4px 0;\">Version %1</p>"
                       "<p style=\"margin: 0 24px 8px 0;\">A keyboard-driven window switcher.</p>")
            .arg(QString::fromStdString(BugReportComposer::applicationVersionString(*wendloMainBundle()))
                     .toHtmlEscaped()));
    const QPixmap logo = namedShellImage("AboutPanelLogo", 64);
    if (!logo.isNull()) {
        box->setIconPixmap(logo);
    }
    box->setStandardButtons(QMessageBox::Ok);
    // QMessageBox sizes itself to its words; the name and version alone make a cramped box.
    box->setStyleSheet(QStringLiteral("QMessageBox { padding: 8px; } QLabel { min-width: 260px; }"));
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
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont monospace(QStringLiteral("DejaVu Sans Mono"));
    monospace.setPixelSize(12);
    text->setFont(monospace);
    text->setMinimumSize(560, 300);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    QPushButton* copy = buttons->addButton(QStringLiteral("Copy"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("copyBugReport"));
    QObject::connect(copy, &QPushButton::clicked, dialog,
                     [text] { QGuiApplication::clipboard()->setText(text->toPlainText()); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return dialog;
}

} // namespace wendlo

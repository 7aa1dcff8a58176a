/*
 * Builds each updater message as a message box that is shown without blocking, so the calls return
 * while the box is still open. Only an offer reports back: its answer arrives later from a button
 * or, failing that, from the destruction of the box. The manual installation message takes its
 * command from aptInstallCommand, the same text the updater logs.
 */
#include "app/updates/QtUpdateUserInterface.h"

#include "app/shell/ShellDialogs.h"
#include "app/updates/DebianPackage.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>

namespace wendlo {
namespace {

QMessageBox* messageBox(QMessageBox::Icon icon, const QString& text, const QString& detail) {
    auto* box = new QMessageBox(icon, QStringLiteral("Software Update"), text);
    box->setInformativeText(detail);
    // The box has no parent and no caller keeps a pointer to it after show(), so closing it has to
    // free it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    keepLinesWhole(*box);
    return box;
}

} // namespace

void QtUpdateUserInterface::showNoUpdateAvailable(const std::string& currentVersion) {
    messageBox(QMessageBox::Information, QStringLiteral("You're up to date!"),
               QStringLiteral("Wendlo %1 is currently the newest version available.")
                   .arg(QString::fromStdString(currentVersion)))
        ->show();
}

void QtUpdateUserInterface::showUpdateError(const std::string& description) {
    messageBox(QMessageBox::Warning, QStringLiteral("Update Error!"), QString::fromStdString(description))
        ->show();
}

void QtUpdateUserInterface::offerUpdate(const FeedRelease& release, std::function<void(bool)> answer) {
    QMessageBox* box =
        messageBox(QMessageBox::Question, QStringLiteral("A new version of Wendlo is available!"),
                   QStringLiteral("Wendlo %1 is now available. Would you like to install it now?")
                       .arg(QString::fromStdString(release.displayVersion)));
    QPushButton* install = box->addButton(QStringLiteral("Install Update"), QMessageBox::AcceptRole);
    box->addButton(QStringLiteral("Remind Me Later"), QMessageBox::RejectRole);
    // Shared by the two handlers below, which run after this function has returned; it keeps
    // answer to a single call.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(box, &QMessageBox::buttonClicked, box,
                     [answer, install, answered](QAbstractButton* button) {
                         *answered = true;
                         // The flag is already set here, so a box destroyed during this call does
                         // not answer again.
                         answer(button == install);
                     });
    // Closing the box by its window frame emits no buttonClicked, so this handler gives the
    // refusal. Without it the updater would go on waiting and turn down later checks.
    QObject::connect(box, &QObject::destroyed, [answer, answered] {
        if (!*answered) {
            answer(false);
        }
    });
    box->show();
}

void QtUpdateUserInterface::showManualInstallation(const FeedRelease& release,
                                                   const std::string& packagePath) {
    // Both texts go into one arg() call, so a "%2" inside the path is not taken for a placeholder,
    // as it would be with chained calls.
    QMessageBox* box = messageBox(
        QMessageBox::Information,
        QStringLiteral("Wendlo %1 is downloaded.").arg(QString::fromStdString(release.displayVersion)),
        QStringLiteral("No package installer is known on this desktop. The package is %1; install it "
                       "from a terminal with:\n\n%2")
            .arg(QString::fromStdString(packagePath),
                 QString::fromStdString(aptInstallCommand(packagePath))));
    box->setTextInteractionFlags(Qt::TextSelectableByMouse); // so the command can be copied
    box->show();
}

} // namespace wendlo

/*
 * Starts applications from their desktop entries and hands URLs to xdg-open, in both cases as a
 * program with an argument list. Opening an application resolves the bundle path, offers the
 * caller the chance to raise a running instance, and only then builds the command and starts it
 * detached. URLs are opened either detached, where only the start is known, or as a watched child
 * process whose exit code decides the answer. The watched form depends on Qt's event loop to
 * deliver its signals and to delete the process object.
 */
#include "platform/xdg/XdgLaunching.h"

#include "platform/posix/JournalLogSink.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <memory>

namespace wendlo {

namespace {

std::string cannotOpen(const std::string& name) {
    return "The application “" + name + "” can’t be opened.";
}

} // namespace

std::optional<std::string>
openApplicationBundle(XdgApplicationBundles& bundles, const std::string& applicationPath,
                      const std::function<bool(const std::string&)>& activateRunning) {
    const auto application = bundles.applicationAt(applicationPath);
    if (!application) {
        // Without an entry the message has to take its name from the path: "/Applications/foo.app"
        // gives "foo".
        const auto slash = applicationPath.find_last_of('/');
        std::string name = slash == std::string::npos ? applicationPath : applicationPath.substr(slash + 1);
        if (name.ends_with(".app")) {
            name.resize(name.size() - 4);
        }
        return cannotOpen(name);
    }
    // An empty function is allowed and means that nothing is asked.
    if (activateRunning && activateRunning(applicationPath)) {
        return std::nullopt;
    }
    const auto arguments =
        execArguments(application->exec, application->name, application->icon, application->entryPath);
    if (!arguments) {
        return cannotOpen(application->name);
    }
    // Straight to exec, never through a shell: the entry's text cannot become a command line. What the
    // application writes is its own: to the journal under its name, else nowhere, never into ours.
    QProcess process;
    QStringList qtArguments;
    const QString program = QString::fromStdString(arguments->front());
    const QString systemdCat = QStandardPaths::findExecutable(QStringLiteral("systemd-cat"));
    // systemd-cat connects the program's output to the journal and then runs it. The identifier is
    // the file name alone, so "/usr/bin/foo" logs as "foo"; "--" ends systemd-cat's own options,
    // so what follows is taken as the command.
    if (JournalLogSink::isJournalAvailable() && !systemdCat.isEmpty()) {
        process.setProgram(systemdCat);
        qtArguments << QStringLiteral("--identifier=") + QFileInfo(program).fileName() << QStringLiteral("--")
                    << program;
    } else {
        process.setProgram(program);
    }
    // Starts at 1 because argument 0 is the program, already placed by either branch above.
    for (std::size_t index = 1; index < arguments->size(); ++index) {
        qtArguments.push_back(QString::fromStdString((*arguments)[index]));
    }
    process.setArguments(qtArguments);
    process.setStandardInputFile(QProcess::nullDevice());
    // Under systemd-cat the journal takes the place of these two null devices; otherwise they
    // swallow the output.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached()) {
        return "The application “" + application->name +
               "” could not be launched because a miscellaneous error occurred.";
    }
    return std::nullopt;
}

namespace {

// xdg-open with the URL as its one argument, never through a shell; nothing when it is not installed.
std::unique_ptr<QProcess> urlOpener(const URL& url) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        return nullptr;
    }
    auto process = std::make_unique<QProcess>();
    process->setProgram(opener);
    process->setArguments({QString::fromStdString(url.absoluteString())});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    return process;
}

} // namespace

bool openURLWithDesktopHandler(const URL& url) {
    const auto process = urlOpener(url);
    // The QProcess object dies on return, which a detached process outlives.
    return process && process->startDetached();
}

void openURLWithDesktopHandlerReportingOutcome(const URL& url, RunLoop& runLoop,
                                               std::function<void(bool opened)> completion) {
    std::unique_ptr<QProcess> owned = urlOpener(url);
    if (!owned) {
        // Dispatched rather than called, so the caller has returned before it hears of the missing
        // opener.
        runLoop.dispatchAsync([completion = std::move(completion)] { completion(false); });
        return;
    }
    QProcess* process = owned.release(); // deleted once it has ended
    // Shared, because each connection below holds its own copy of the lambda and both must see the
    // same flag. Whichever signal comes first answers; a later one finds true and returns.
    auto answered = std::make_shared<bool>(false);
    const auto answer = [process, answered, completion = std::move(completion)](bool opened) {
        if (std::exchange(*answered, true)) {
            return;
        }
        // This runs inside one of the process's own signals, so the object must not be deleted on
        // the spot.
        process->deleteLater();
        completion(opened);
    };
    QObject::connect(process, &QProcess::finished, process,
                     [answer](int exitCode, QProcess::ExitStatus status) {
                         answer(status == QProcess::NormalExit && exitCode == 0);
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [answer](QProcess::ProcessError error) {
        // Other errors are left to the finished signal: a crash, for example, emits both, and
        // arrives there as CrashExit. A process that never started emits no finished signal.
        if (error == QProcess::FailedToStart) {
            answer(false);
        }
    });
    // Comes after both connections, so that no outcome can be missed.
    process->start();
}

} // namespace wendlo

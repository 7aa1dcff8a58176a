/*
 * Loads a scenario and runs a playground session on it inside Qt's event loop. The scenario is
 * read first, so a bad file is reported before any QApplication is made.
 */
#include "app/playground/PlaygroundCommand.h"

#include "app/playground/PlaygroundSession.h"

#include <QApplication>
#include <iostream>
#include <memory>

#ifndef WENDLO_DEFAULT_SCENARIO
#define WENDLO_DEFAULT_SCENARIO "scenarios/default.json"
#endif

namespace wendlo {

int runPlayground(const std::optional<std::string>& scenarioPath, bool verbose) {
    const std::string path = scenarioPath.value_or(WENDLO_DEFAULT_SCENARIO);
    const Expected<Scenario> scenario = loadScenarioFile(path);
    if (!scenario) {
        std::cerr << scenario.failure().message() << "\n";
        return 1;
    }
    // Declared before the session so that it is destroyed after it: the session's widgets need a
    // living QApplication.
    std::unique_ptr<QApplication> ownApplication;
    if (!QApplication::instance()) {
        // QApplication keeps references to these for its whole life, so they cannot be ordinary
        // locals.
        static int argc = 1;
        static char name[] = "wendlo";
        static char* argv[] = {name, nullptr};
        ownApplication = std::make_unique<QApplication>(argc, argv);
    }
    PlaygroundSession::Options options;
    // The platform name is known only once a QApplication exists.
    options.scanCodes = nativeScanCodesOf(QGuiApplication::platformName().toUtf8().constData());
    options.standardErrorLevel = verbose ? LogLevel::debug : LogLevel::info;
    options.printOverlay = verbose;
    PlaygroundSession session(*scenario, options);
    // Quits from the event loop, once the close has been handled.
    session.window().setOnClosed([] {
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                  Qt::QueuedConnection);
    });
    std::cerr << "playground: " << path << "\n";
    session.launch();
    QApplication::exec();
    session.terminate();
    return 0;
}

} // namespace wendlo

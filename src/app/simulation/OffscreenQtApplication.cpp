/*
 * Makes a QApplication when none exists, setting the platform first because Qt reads it during
 * construction, and keeping argc and argv static because Qt goes on referring to them.
 */
#include "app/simulation/OffscreenQtApplication.h"

#include <QApplication>

namespace wendlo {

void ensureQtApplication() {
    if (QCoreApplication::instance()) {
        return;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static int argc = 1;
    static char name[] = "wendlo";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
}

} // namespace wendlo

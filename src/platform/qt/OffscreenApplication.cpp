/*
 * Returns the existing QApplication or builds a static one, choosing the offscreen platform first
 * because Qt reads that variable during construction.
 */
#include "platform/qt/OffscreenApplication.h"

namespace wendlo {

QApplication& ensureOffscreenApplication() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return *existing;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because QApplication keeps referring to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "wendlo";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    return application;
}

} // namespace wendlo

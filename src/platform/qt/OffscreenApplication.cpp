#include "platform/qt/OffscreenApplication.h"

namespace wendlo {

QApplication& ensureOffscreenApplication() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return *existing;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "wendlo";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit it would delete the input devices its widgets made (a scroll area's
    // wheel device once drawn) after Qt's own device registry is gone, and crash the program's end.
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

} // namespace wendlo

#pragma once

#include <QApplication>

namespace wendlo::testing {

// The one QApplication of a test program, created on first use. Test programs run with
// QT_QPA_PLATFORM=offscreen (set by the build), so windows are real Qt windows drawn into memory.
// It is never destroyed: destroyed at exit, it would delete its input devices (created by the first
// key or mouse event) after Qt's own device registry is gone, and crash the program's exit.
inline QApplication& qtTestApplication() {
    static int argc = 1;
    static char name[] = "wendlo-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

} // namespace wendlo::testing

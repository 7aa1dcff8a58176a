/*
 * Passes each beep straight on to Qt's own static call.
 */
#include "platform/qt/QtAlertSound.h"

#include <QApplication>

namespace wendlo {

void QtAlertSound::beep() {
    QApplication::beep();
}

} // namespace wendlo

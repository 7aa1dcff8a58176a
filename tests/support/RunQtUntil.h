#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <algorithm>

namespace wendlo::testing {

// Runs the Qt event loop until `done` holds or the deadline passes; answers whether it held. Waits
// for events, never sleeps.
template <class Predicate>
bool runQtUntil(Predicate done, int deadlineMilliseconds = 5000) {
    QDeadlineTimer deadline(deadlineMilliseconds);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents,
                                        int(std::max<qint64>(1, deadline.remainingTime())));
    }
    return true;
}

} // namespace wendlo::testing

#pragma once

#include <QCoreApplication>
#include <QInputDevice>
#include <gtest/gtest.h>

namespace wendlo::testing {

// The pointing device that the first synthesised click makes is owned by the static application but
// registered in a table that the program's exit destroys first, so the application's destruction
// would crash on it. A test program that clicks registers this environment once: it deletes the
// devices after the last test, while the table still exists.
class QtInputDevicesCleanup final : public ::testing::Environment {
public:
    void TearDown() override {
        if (!QCoreApplication::instance()) {
            return;
        }
        for (QInputDevice* device : QCoreApplication::instance()->findChildren<QInputDevice*>()) {
            delete device;
        }
    }
};

} // namespace wendlo::testing

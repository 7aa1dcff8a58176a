#include "support/QtTestApplication.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace wendlo {
namespace {

// Reads lines from `process` until one arrives or the deadline passes.
QString nextLine(QProcess& process, int deadlineMilliseconds = 10000) {
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(deadlineMilliseconds)) {
            return {};
        }
    }
    return QString::fromUtf8(process.readLine()).trimmed();
}

TEST(SingleInstanceTests, ASecondInstanceHandsReopenToTheFirstAndExits) {
    testing::qtTestApplication();
    QTemporaryDir runtime;
    const QString socket = runtime.filePath("tech.quillon.wendlo.socket");

    QProcess first;
    first.start(WENDLO_SINGLE_INSTANCE_PROBE, {socket});
    ASSERT_EQ(nextLine(first), "primary");

    QProcess second;
    second.start(WENDLO_SINGLE_INSTANCE_PROBE, {socket});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(second.readAll()).trimmed(), "handed over");
    EXPECT_EQ(second.exitCode(), 0);

    EXPECT_EQ(nextLine(first), "reopened");
    ASSERT_TRUE(first.waitForFinished(10000));

    // With the first gone (its lock released), the next one is primary again.
    QProcess third;
    third.start(WENDLO_SINGLE_INSTANCE_PROBE, {socket});
    EXPECT_EQ(nextLine(third), "primary");
    third.kill();
    third.waitForFinished(10000);
}

} // namespace
} // namespace wendlo

#include "ChildProcesses.h"
#include "app/shell/SingleInstanceServer.h"
#include "support/QtTestApplication.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace wendlo {
namespace {

constexpr uid_t otherUser = 65534; // nobody

// Reads lines from `process` until one arrives or the deadline passes.
QString nextLine(QProcess& process, int deadlineMilliseconds = 10000) {
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(deadlineMilliseconds)) {
            return {};
        }
    }
    return QString::fromUtf8(process.readLine()).trimmed();
}

// A process that leads a group of its own and is killed when this test ends, however it ends; the
// probe asks for the same again itself, since setpriv's change of user clears it.
void diesWithThisTest(QProcess& process) {
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] { testing::dieWithParent(parent); });
}

// A probe claiming `socket`, run as this user or (through setpriv) as another, in `environment`.
struct Probe {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();

    Probe(const QString& socket,
          const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
          std::optional<uid_t> user = std::nullopt, QStringList wrapper = {}) {
        process->setProcessEnvironment(environment);
        process->setReadChannel(QProcess::StandardOutput);
        diesWithThisTest(*process);
        QStringList arguments = wrapper;
        if (user) {
            arguments = QStringList{"setpriv", QStringLiteral("--reuid=%1").arg(*user),
                                    QStringLiteral("--regid=%1").arg(*user), "--clear-groups"} +
                        arguments;
        }
        arguments << WENDLO_SINGLE_INSTANCE_PROBE << socket;
        process->start(arguments.takeFirst(), arguments);
    }
    ~Probe() {
        process->kill();
        process->waitForFinished(10000);
    }
    // Standard output whole, once the probe has exited.
    QString finish() {
        EXPECT_TRUE(process->waitForFinished(10000));
        return QString::fromUtf8(process->readAllStandardOutput()).trimmed();
    }
    // Whether standard error says `text` before the deadline.
    bool says(const QString& text, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (!errors_.contains(text) && std::chrono::steady_clock::now() < end) {
            process->waitForReadyRead(20); // also takes in standard error
            errors_ += QString::fromUtf8(process->readAllStandardError());
            if (process->state() == QProcess::NotRunning) {
                errors_ += QString::fromUtf8(process->readAllStandardError());
                break;
            }
        }
        return errors_.contains(text);
    }

private:
    QString errors_;
};

bool canActAsAnotherUser() {
    return ::geteuid() == 0 && !QStandardPaths::findExecutable("setpriv").isEmpty();
}

// Connects without saying anything; the descriptor, or -1.
int idleConnection(const QString& path) {
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = path.toLocal8Bit();
    std::memcpy(address.sun_path, bytes.constData(), bytes.size() + 1);
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
        errno != EINPROGRESS) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// Whether the server closes `descriptor` before the deadline.
bool closedByServer(int descriptor, std::chrono::milliseconds deadline) {
    pollfd waiting{descriptor, POLLIN, 0};
    char byte = 0;
    return ::poll(&waiting, 1, static_cast<int>(deadline.count())) == 1 && ::read(descriptor, &byte, 1) <= 0;
}

// The probe handing `gesture` to `socket` as `wendlo --gesture` does (as another user through
// setpriv): its exit status and what it printed.
std::pair<int, QString> sendGesture(const QString& socket, const QString& gesture,
                                    std::optional<uid_t> user = std::nullopt) {
    QProcess sender;
    diesWithThisTest(sender);
    QStringList arguments{WENDLO_SINGLE_INSTANCE_PROBE, "--send-gesture", socket, gesture};
    if (user) {
        arguments = QStringList{"setpriv", QStringLiteral("--reuid=%1").arg(*user),
                                QStringLiteral("--regid=%1").arg(*user), "--clear-groups"} +
                    arguments;
    }
    sender.start(arguments.takeFirst(), arguments);
    EXPECT_TRUE(sender.waitForFinished(10000));
    return {sender.exitCode(), QString::fromUtf8(sender.readAllStandardOutput()).trimmed()};
}

TEST(SingleInstanceTests, RequestLinesAreReadExactly) {
    using Kind = SingleInstanceRequest::Kind;
    const struct {
        const char* line;
        std::optional<SingleInstanceRequest> request;
    } rows[] = {
        {"reopen", SingleInstanceRequest{}},
        {"gesture switch-windows", SingleInstanceRequest{Kind::gesture, DesktopGesture::switchWindows}},
        {"gesture switch-windows-backwards",
         SingleInstanceRequest{Kind::gesture, DesktopGesture::switchWindowsBackwards}},
        {"gesture application-windows",
         SingleInstanceRequest{Kind::gesture, DesktopGesture::applicationWindows}},
        {"gesture launcher", SingleInstanceRequest{Kind::gesture, DesktopGesture::launcher}},
        {"gesture", std::nullopt},
        {"gesture ", std::nullopt},
        {"gesture Launcher", std::nullopt},
        {"gesture launcher ", std::nullopt},
        {"gesture  launcher", std::nullopt},
        {"reopen now", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(parseSingleInstanceRequest(row.line), row.request);
        if (row.request) {
            EXPECT_EQ(singleInstanceRequestLine(*row.request), std::string(row.line) + "\n");
        }
    }
    for (const DesktopGesture gesture : allDesktopGestures()) {
        const std::string line = singleInstanceRequestLine({Kind::gesture, gesture});
        EXPECT_LE(line.size(), 64u); // within what the server reads of a line
        EXPECT_EQ(parseSingleInstanceRequest(line.substr(0, line.size() - 1)),
                  (SingleInstanceRequest{Kind::gesture, gesture}));
    }
}

// `wendlo --gesture` hands each gesture to the running instance and returns; a line the server
// does not know is logged and changes nothing; with no instance running it says so and fails.
TEST(SingleInstanceTests, GesturesReachTheRunningInstanceAndFailClearlyWithoutOne) {
    testing::qtTestApplication();
    QTemporaryDir runtime;
    ::chmod(runtime.path().toLocal8Bit(), 0700);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    const QString socket = runtime.filePath("tech.quillon.wendlo.socket");

    Probe primary("default", environment);
    ASSERT_EQ(nextLine(*primary.process), "primary");
    QProcess wendlo;
    wendlo.setProcessEnvironment(environment);
    wendlo.start(WENDLO_EXECUTABLE, {"--gesture", "switch-windows"});
    ASSERT_TRUE(wendlo.waitForFinished(10000));
    EXPECT_EQ(wendlo.exitCode(), 0) << wendlo.readAllStandardError().toStdString();
    EXPECT_EQ(nextLine(*primary.process), "gesture switch-windows");

    const int stranger = idleConnection(socket);
    ASSERT_GE(stranger, 0);
    ASSERT_EQ(::write(stranger, "gesture frobnicate\n", 19), 19);
    EXPECT_TRUE(primary.says("ignored a request on " + socket + " that Wendlo does not know"));
    ::close(stranger);
    for (const char* gesture : {"switch-windows-backwards", "application-windows", "launcher"}) {
        EXPECT_EQ(sendGesture(socket, gesture), std::make_pair(0, QString("handed over")));
        EXPECT_EQ(nextLine(*primary.process), QStringLiteral("gesture ") + gesture);
    }

    Probe second("default", environment); // a second start still reopens the first
    EXPECT_EQ(second.finish(), "handed over");
    EXPECT_EQ(nextLine(*primary.process), "reopened");
    ASSERT_TRUE(primary.process->waitForFinished(10000));

    QProcess alone;
    alone.setProcessEnvironment(environment);
    alone.start(WENDLO_EXECUTABLE, {"--gesture", "launcher"});
    ASSERT_TRUE(alone.waitForFinished(10000));
    EXPECT_EQ(alone.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(alone.readAllStandardError()).trimmed(),
              "wendlo: Wendlo is not running (nothing answers on " + socket +
                  "); start wendlo first, then the gesture works");
}

TEST(SingleInstanceTests, ASecondInstanceHandsReopenToTheFirstAndExits) {
    testing::qtTestApplication();
    QTemporaryDir runtime;
    const QString socket = runtime.filePath("tech.quillon.wendlo.socket");

    Probe first(socket);
    ASSERT_EQ(nextLine(*first.process), "primary");

    Probe second(socket);
    EXPECT_EQ(second.finish(), "handed over");
    EXPECT_EQ(second.process->exitCode(), 0);

    EXPECT_EQ(nextLine(*first.process), "reopened");
    ASSERT_TRUE(first.process->waitForFinished(10000));

    // With the first gone (its lock released), the next one is primary again.
    Probe third(socket);
    EXPECT_EQ(nextLine(*third.process), "primary");
}

// Without $XDG_RUNTIME_DIR the lock and socket live in a folder of a fixed name in the shared
// temporary folder, which another user can make first. Such a folder is never used: the program runs
// without the check, says why, and nothing reaches the planted folder.
TEST(SingleInstanceTests, APlantedRuntimeFolderIsNeitherUsedNorABlock) {
    testing::qtTestApplication();
    if (!canActAsAnotherUser()) {
        GTEST_SKIP() << "needs root and setpriv to plant a folder of another user";
    }
    QTemporaryDir temporary;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("XDG_RUNTIME_DIR");
    environment.insert("TMPDIR", temporary.path());
    const QString folder = temporary.filePath(QStringLiteral("tech.quillon.wendlo-%1").arg(::geteuid()));
    const struct {
        const char* name;
        std::function<void()> plant;
        QString problem;
    } rows[] = {
        {"anotherUsersFolder",
         [&] {
             QDir().mkdir(folder);
             ASSERT_EQ(::chown(folder.toLocal8Bit(), otherUser, otherUser), 0);
         },
         folder + " belongs to another user (uid 65534)"},
        {"aFolderOthersCanWrite",
         [&] {
             QDir().mkdir(folder);
             ::chmod(folder.toLocal8Bit(), 0777);
         },
         folder + " can be written by other users"},
        {"aLinkToAPrivateFolder",
         [&] {
             QDir().mkdir(temporary.filePath("elsewhere"));
             ::chmod(temporary.filePath("elsewhere").toLocal8Bit(), 0700);
             QFile::link(temporary.filePath("elsewhere"), folder);
         },
         folder + " is not a folder"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.plant();

        Probe first("default", environment);
        EXPECT_EQ(nextLine(*first.process), "primary");
        Probe second("default", environment);
        EXPECT_EQ(nextLine(*second.process), "primary");
        EXPECT_TRUE(
            second.says(row.problem + ", so it cannot hold the single-instance lock; running without one"));
        EXPECT_EQ(QDir(temporary.filePath("elsewhere")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                  QStringList());
        QFile::remove(folder);
        QDir(folder).removeRecursively();
    }

    // The folder made when none is there is private, and two instances meet in it.
    Probe first("default", environment);
    ASSERT_EQ(nextLine(*first.process), "primary");
    struct stat status {};
    ASSERT_EQ(::lstat(folder.toLocal8Bit(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    Probe second("default", environment);
    EXPECT_EQ(second.finish(), "handed over");
    EXPECT_EQ(nextLine(*first.process), "reopened");
}

// A lock and a listening socket of another user's process (in a folder both can write) are never
// handed "reopen", and another user's "reopen" never reaches this user's instance.
TEST(SingleInstanceTests, NothingIsHandedToOrTakenFromAnotherUser) {
    testing::qtTestApplication();
    if (!canActAsAnotherUser()) {
        GTEST_SKIP() << "needs root and setpriv to run a process as another user";
    }
    QTemporaryDir shared;
    ::chmod(shared.path().toLocal8Bit(), 01777);
    const QString planted = shared.filePath("planted.socket");

    Probe impostor(planted, QProcessEnvironment::systemEnvironment(), otherUser);
    ASSERT_EQ(nextLine(*impostor.process), "primary");
    Probe mine(planted);
    EXPECT_EQ(mine.finish(), "unavailable");
    EXPECT_EQ(mine.process->exitCode(), 1);
    EXPECT_TRUE(mine.says("the process answering on " + planted +
                          " runs as another user (uid 65534); not handing it anything"));
    EXPECT_EQ(sendGesture(planted, "switch-windows"),
              std::make_pair(1, "the process answering on " + planted +
                                    " runs as another user (uid 65534); not handing it anything"));
    impostor.process->waitForReadyRead(300);
    EXPECT_EQ(impostor.process->bytesAvailable(), 0); // never reopened, never handed a gesture

    const QString own = shared.filePath("own.socket");
    Probe primary(own);
    ASSERT_EQ(nextLine(*primary.process), "primary");
    ::chmod(own.toLocal8Bit(), 0666); // as if the other user could reach it
    QProcess intruder;
    diesWithThisTest(intruder);
    intruder.start("setpriv",
                   {QStringLiteral("--reuid=%1").arg(otherUser), QStringLiteral("--regid=%1").arg(otherUser),
                    "--clear-groups", WENDLO_SINGLE_INSTANCE_PROBE, "--send-reopen", own});
    ASSERT_TRUE(intruder.waitForFinished(10000));
    ASSERT_EQ(intruder.exitCode(), 0) << intruder.readAllStandardError().toStdString();
    EXPECT_TRUE(primary.says("refused a connection on " + own + " from another user (uid 65534)"));
    EXPECT_EQ(sendGesture(own, "launcher", otherUser),
              std::make_pair(1, "the process answering on " + own +
                                    " runs as another user (uid 0); not handing it anything"));
    Probe second(own);
    EXPECT_EQ(second.finish(), "handed over");
    EXPECT_EQ(nextLine(*primary.process), "reopened"); // for this user's requests only
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizers' runtime opens descriptors of its own while it checks a call, so a process out of
// them reports false faults: under the sanitizers the primary keeps the usual limit.
constexpr bool primaryRunsOutOfDescriptors = false;
#else
constexpr bool primaryRunsOutOfDescriptors = true;
#endif

// 1,100 connections that say nothing, to a primary with few descriptors to spare: it runs out of
// them, closes the idle ones after its time-out, and still answers the next instance.
TEST(SingleInstanceTests, IdleConnectionsTimeOutAndRunningOutOfDescriptorsLosesNothing) {
    testing::qtTestApplication();
    if (QStandardPaths::findExecutable("prlimit").isEmpty()) {
        GTEST_SKIP() << "needs prlimit (util-linux) to start the primary with few descriptors";
    }
    QTemporaryDir runtime;
    const QString socket = runtime.filePath("tech.quillon.wendlo.socket");
    Probe primary(socket, QProcessEnvironment::systemEnvironment(), std::nullopt,
                  primaryRunsOutOfDescriptors ? QStringList{"prlimit", "--nofile=24"} : QStringList{});
    ASSERT_EQ(nextLine(*primary.process), "primary");

    std::vector<int> idle;
    for (int index = 0; index < 1100; ++index) {
        if (const int descriptor = idleConnection(socket); descriptor >= 0) {
            idle.push_back(descriptor);
        }
    }
    ASSERT_FALSE(idle.empty());
    EXPECT_TRUE(closedByServer(idle.front(), std::chrono::seconds(10)));
    for (const int descriptor : idle) {
        ::close(descriptor);
    }
    if (primaryRunsOutOfDescriptors) {
        EXPECT_TRUE(
            primary.says("cannot accept a connection from another instance: Too many open files; retrying"));
    }

    Probe second(socket);
    EXPECT_EQ(second.finish(), "handed over");
    EXPECT_EQ(nextLine(*primary.process), "reopened");
}

// The program itself, started while another instance holds the lock but does not answer, says so on
// standard error before it exits (its log has no other place yet).
TEST(SingleInstanceTests, AnInstanceThatCannotHandOverSaysWhyOnStandardError) {
    testing::qtTestApplication();
    QTemporaryDir runtime;
    ::chmod(runtime.path().toLocal8Bit(), 0700);
    const QString socket = runtime.filePath("tech.quillon.wendlo.socket");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    environment.insert("DISPLAY", ":65000"); // never reached: the program stops before it opens the display
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("XDG_SESSION_TYPE", "x11");

    Probe holder(socket);
    ASSERT_EQ(nextLine(*holder.process), "primary");
    QFile::remove(socket); // the lock stays taken; nothing answers

    QProcess wendlo;
    wendlo.setProcessEnvironment(environment);
    wendlo.start(WENDLO_EXECUTABLE, {});
    ASSERT_TRUE(wendlo.waitForFinished(10000));
    EXPECT_EQ(wendlo.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(wendlo.readAllStandardError())
                    .contains("another Wendlo is running but does not answer on " + socket));
}

} // namespace
} // namespace wendlo

// Claims the single-instance socket given as its argument (the program's own place when it is
// "default") and says what it became; log lines go to standard error. The primary then prints
// "reopened" and exits at the first reopen request it receives. With "--send-reopen SOCKET" it is a
// bare client instead: it sends "reopen" without asking who listens, as a hostile client would. With
// "--send-gesture SOCKET NAME" it hands the gesture over as `wendlo --gesture` does and prints what
// went wrong, if anything. The primary prints "gesture NAME" for each gesture it is handed.
#include "ChildProcesses.h"
#include "app/shell/SingleInstance.h"
#include "platform/Logging.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    // Killed when the test that started it ends, also when setpriv ran it as another user.
    wendlo::testing::dieWithParent(::getppid());
    QCoreApplication application(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--send-reopen") {
        QLocalSocket socket;
        socket.connectToServer(argv[2]);
        if (!socket.waitForConnected(5000)) {
            return 1;
        }
        socket.write("reopen\n");
        socket.waitForBytesWritten(5000);
        socket.waitForDisconnected(5000);
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "--send-gesture") {
        const auto gesture = wendlo::desktopGestureNamed(argv[3]);
        const wendlo::Expected<void> handed =
            gesture ? wendlo::handGestureToRunningInstance(argv[2], *gesture)
                    : wendlo::Expected<void>(wendlo::Failure("no such gesture"));
        std::puts(handed ? "handed over" : handed.failure().message().c_str());
        return handed ? 0 : 1;
    }
    if (argc != 2) {
        return 2;
    }
    const auto sink = std::make_shared<wendlo::StandardErrorLogSink>(wendlo::systemWallClock);
    wendlo::installLogSink(sink);
    const std::string argument = argv[1];
    wendlo::SingleInstance instance(argument == "default"
                                        ? wendlo::SingleInstance::defaultSocketPath().value_or(std::string())
                                        : argument);
    const auto role = instance.claim();
    if (role == wendlo::SingleInstance::Role::handedOver) {
        std::puts("handed over");
        return 0;
    }
    if (role == wendlo::SingleInstance::Role::unavailable) {
        std::puts("unavailable");
        return 1;
    }
    instance.setReopenHandler([] {
        std::puts("reopened");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    instance.setGestureHandler([](wendlo::DesktopGesture gesture) {
        std::printf("gesture %s\n", std::string(wendlo::desktopGestureName(gesture)).c_str());
        std::fflush(stdout);
    });
    std::puts("primary");
    std::fflush(stdout);
    return application.exec();
}

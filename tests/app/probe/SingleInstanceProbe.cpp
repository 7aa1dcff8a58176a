// Claims the single-instance socket given as its argument and says what it became. The primary
// then prints "reopened" and exits at the first reopen request it receives.
#include "app/shell/SingleInstance.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        return 2;
    }
    wendlo::SingleInstance instance(argv[1]);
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
    std::puts("primary");
    std::fflush(stdout);
    return application.exec();
}

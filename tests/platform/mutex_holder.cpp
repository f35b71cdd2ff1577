// Helper process for the mutex tests: takes the named mutex given as argument, says "held" on
// standard output and then sleeps until it is killed.
#include "core/platform/named_mutex.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    auto mutex = NamedMutex::create(argv[1]);
    MutexLock lock;
    if (!mutex || mutex->wait(10000, lock) != NamedMutex::WaitResult::Acquired)
        return 1;
    std::printf("held\n");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

/*
 * Work runs directly on the application object's thread, or when no such object exists; other
 * threads wait in blockingCall.
 */
#include "core/platform/ui_thread.h"

#include "core/platform/cross_thread.h"

#include <QCoreApplication>
#include <QThread>

bool isUiThread() {
    auto* app = QCoreApplication::instance();
    return !app || app->thread() == QThread::currentThread();
}

void runOnUiThread(const std::function<void()>& fn) {
    if (isUiThread()) {
        fn();
        return;
    }
    blockingCall(QCoreApplication::instance(), fn);
}

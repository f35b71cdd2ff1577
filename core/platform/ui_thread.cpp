#include "core/platform/ui_thread.h"

#include "core/platform/cross_thread.h"

#include <QCoreApplication>
#include <QThread>

bool IsUiThread() {
    auto* app = QCoreApplication::instance();
    return !app || app->thread() == QThread::currentThread();
}

void RunOnUiThread(const std::function<void()>& fn) {
    if (IsUiThread()) {
        fn();
        return;
    }
    BlockingCall(QCoreApplication::instance(), fn);
}

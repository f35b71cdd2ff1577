#pragma once
// Running a piece of work on the user-interface thread (the thread of the Qt application object),
// through blockingCall (platform/cross_thread.h, which states the thread rules).
#include <functional>

bool isUiThread();
// Runs fn on the user-interface thread and waits for it; a direct call when already there or when
// there is no application object. If the application object goes before fn runs, fn is dropped.
void runOnUiThread(const std::function<void()>& fn);

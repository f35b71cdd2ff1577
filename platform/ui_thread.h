#pragma once
// Running a piece of work on the user-interface thread (the thread of the Qt application object).
#include <functional>

bool IsUiThread();
// Runs fn on the user-interface thread and waits for it; a direct call when already there or when
// there is no application object.
void RunOnUiThread(const std::function<void()>& fn);

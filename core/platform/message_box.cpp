/*
 * Sends the text of a box to one process-wide handler, or to standard error when no handler can
 * show it. MessageBox copies the handler and its thread mode under the lock, then calls it on the
 * user-interface thread or on the caller's own. The by-number and tool-tip variants end in that
 * same call.
 */
#include "core/platform/message_box.h"

#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/platform/tooltips.h"
#include "core/platform/ui_thread.h"

#include <QCoreApplication>

#include <cstdio>
#include <mutex>

namespace {

struct Installed {
    std::mutex lock;
    MessageBoxHandler handler;
    MessageBoxThread thread = MessageBoxThread::UiThread;
};

Installed& installed() {
    static Installed i;
    return i;
}

int defaultBox(const std::string& text, const std::string& caption, UINT) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return IDOK;
}

} // namespace

// Only the handler comes back, not its thread mode: whoever puts it back must name the mode again
// or gets UiThread.
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler, MessageBoxThread thread) {
    auto& i = installed();
    std::lock_guard guard(i.lock);
    MessageBoxHandler previous = std::move(i.handler);
    i.handler = std::move(handler);
    i.thread = thread;
    return previous;
}

int MessageBox(const std::string& text, UINT type, const std::string& caption) {
    // Copied out so that the lock is free while the box is up; a handler that itself opens a box
    // would otherwise block on it.
    MessageBoxHandler handler;
    MessageBoxThread thread;
    {
        auto& i = installed();
        std::lock_guard guard(i.lock);
        handler = i.handler;
        thread = i.thread;
    }
    const std::string title = caption.empty() ? LoadString(AFX_IDS_APP_TITLE) : caption;
    // A window box needs the application object; once it is gone (a worker finishing during
    // exit) the text goes to standard error instead.
    if (!handler || (thread == MessageBoxThread::UiThread && !QCoreApplication::instance()))
        return defaultBox(text, title, type);
    if (thread == MessageBoxThread::CallingThread)
        return handler(text, title, type);
    int answer = IDOK;
    // The lambda writes into this frame, so the call must not return before it has run.
    runOnUiThread([&] { answer = handler(text, title, type); });
    return answer;
}

int messageBoxById(UINT id, UINT type) {
    return MessageBox(LoadString(id), type);
}

int showBox(const std::string& text, UINT type) {
    const int answer = MessageBox(text, type);
    ApplyToolTipSetting();
    return answer;
}

int showBoxById(UINT id, UINT type) {
    return showBox(LoadString(id), type);
}

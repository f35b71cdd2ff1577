/*
 * Polls every 10 ms with single-shot timers until a visible modal widget exists. The timers fire
 * only inside a running event loop, such as the one the dialog itself runs.
 */
#include "tests/support/modal_dialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace {

void poll(std::function<void(QWidget*)> action, QElapsedTimer started) {
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
        action(modal);
        return;
    }
    // Checked after the look-up, so a dialog found late still counts.
    if (started.elapsed() > 5000) {
        action(nullptr);
        return;
    }
    QTimer::singleShot(10, [action = std::move(action), started] { poll(action, started); });
}

} // namespace

void OnNextModal(std::function<void(QWidget*)> action) {
    QElapsedTimer started;
    started.start();
    QTimer::singleShot(0, [action = std::move(action), started] { poll(action, started); });
}

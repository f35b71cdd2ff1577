#pragma once
// Help for window tests that open a modal dialog: the dialog runs its own event loop, so the test
// reaches it from a timer.
#include <functional>

class QWidget;

// Runs action on the next modal dialog once it is showing (waiting up to five seconds), so that a
// test can look at a dialog that a command opens and close it. The dialog is passed in; nullptr
// when none appeared in time.
void OnNextModal(std::function<void(QWidget*)> action);

#pragma once
// The main frame's status bar: the message pane (0) and the key indicators CAP, NUM and SCRL;
// while a mailing sends, a progress bar beside the message pane (records done of the active
// records, and the time left) and, when the send log cannot be written, a warning beside it.
#include "core/platform/win_types.h"

#include <QStatusBar>
#include <QString>

#include <span>
#include <vector>

class QLabel;
class QProgressBar;
struct LockKeyState;

class CStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit CStatusBar(QWidget* parent);

    // The panes by their string numbers: ID_SEPARATOR (0) for the message pane, then the
    // indicators. The message pane stretches; each indicator is as wide as its text.
    BOOL SetIndicators(std::span<const UINT> ids);
    int GetCount() const { return static_cast<int>(m_panes.size()); }

    // Sets a pane's text; with update the pane is repainted before this returns.
    BOOL SetPaneText(int index, const QString& text, BOOL update = TRUE);
    QString GetPaneText(int index) const;
    UINT GetItemID(int index) const;

    // An indicator shows its text while its key is locked and is blank while not. When the
    // desktop does not tell the keys' state the indicators show their texts dimmed.
    void updateIndicators(const LockKeyState& keys);
    bool indicatorShown(int index) const;

    // Shows the progress bar at done of total with text on it ("3 of 10, 0:42 left").
    void showSendProgress(int done, int total, const QString& text);
    // Shows warning beside the progress bar (plain text); empty takes it away.
    void showSendWarning(const QString& warning);
    // Takes the progress bar and the warning away.
    void hideSendProgress();
    // The progress bar (hidden while no send runs) and the warning label, for tests.
    QProgressBar* sendProgressBar() const { return m_progress; }
    QLabel* sendWarningLabel() const { return m_warning; }

private:
    struct Pane {
        UINT id;
        QLabel* label;
    };
    std::vector<Pane> m_panes;
    QProgressBar* m_progress = nullptr;
    QLabel* m_warning = nullptr;
};

/*
 * Lays out the status bar from a list of ids: a stretching message pane, and sunken lock-key panes
 * at the right. A warning label and a progress bar live as long as the bar itself; they are placed
 * beside the message pane and shown only during a send. SetIndicators must run before pane texts
 * or key states have anywhere to go, since the other pane methods look up the list it builds.
 */
#include "ui/shell/status_bar.h"

#include "core/platform/qt_text.h"
#include "core/platform/string_table.h"
#include "ui/res/resource_ids.h"
#include "ui/shell/lock_keys.h"

#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>

namespace {

// A tool tip takes any text that looks like markup as rich text; the warning names a file, so it
// goes in escaped, inside a paragraph that keeps its blanks.
QString plainToolTip(const QString& text) {
    // Empty text stays empty, because Qt shows no tip for it, while an empty paragraph would count
    // as text.
    if (text.isEmpty())
        return text;
    return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped());
}

} // namespace

CStatusBar::CStatusBar(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(true);
    m_warning = new QLabel(this);
    m_warning->setObjectName(QStringLiteral("SendLogWarning"));
    m_warning->setTextFormat(Qt::PlainText);
    m_warning->hide();
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("SendProgress"));
    m_progress->setTextVisible(true);
    // Wide enough for "12345 of 12345, 10:00:00 left" in the bar's own font.
    m_progress->setFixedWidth(
        QFontMetrics(m_progress->font())
            .horizontalAdvance(QStringLiteral("12345 of 12345, 10:00:00 left")) +
        24);
    // An explicit hide also keeps the widget hidden when addWidget later puts it in the bar.
    m_progress->hide();
}

// Can be called again: old pane labels are deleted, while the warning and the progress bar are
// only taken out, to be placed anew. An id without a string ends the build with FALSE.
BOOL CStatusBar::SetIndicators(std::span<const UINT> ids) {
    for (auto& pane : m_panes) {
        removeWidget(pane.label);
        delete pane.label;
    }
    removeWidget(m_warning);
    removeWidget(m_progress);
    m_panes.clear();
    for (UINT id : ids) {
        auto* label = new QLabel(this);
        label->setTextFormat(Qt::PlainText); // status texts carry addresses and file names
        if (id == ID_SEPARATOR) {
            label->setIndent(2);
            addWidget(label, 1);
            // The send's progress stands right beside the worker's text.
            addWidget(m_warning);
            addWidget(m_progress);
        } else {
            const QString text = qtFromCore(LoadString(id));
            if (text.isEmpty())
                return FALSE;
            label->setText(text);
            label->setAlignment(Qt::AlignCenter);
            label->setFrameShape(QFrame::Panel);
            label->setFrameShadow(QFrame::Sunken);
            // The width is fixed by the full text, so a pane blanked when its key is off doesn't
            // shrink and shift its neighbours.
            label->setMinimumWidth(QFontMetrics(label->font()).horizontalAdvance(text) + 12);
            addPermanentWidget(label);
        }
        m_panes.push_back({id, label});
    }
    return TRUE;
}

BOOL CStatusBar::SetPaneText(int index, const QString& text, BOOL update) {
    if (index < 0 || index >= GetCount())
        return FALSE;
    QLabel* label = m_panes[index].label;
    label->setText(text);
    // Repainting at once shows the text even when the caller keeps the event loop busy.
    if (update && label->isVisible())
        label->repaint();
    return TRUE;
}

QString CStatusBar::GetPaneText(int index) const {
    if (index < 0 || index >= GetCount())
        return {};
    return m_panes[index].label->text();
}

UINT CStatusBar::GetItemID(int index) const {
    if (index < 0 || index >= GetCount())
        return 0;
    return m_panes[index].id;
}

// Only the three lock-key panes are touched; others keep their text.
void CStatusBar::updateIndicators(const LockKeyState& keys) {
    for (auto& pane : m_panes) {
        bool on = false;
        switch (pane.id) {
        case ID_INDICATOR_CAPS:
            on = keys.caps;
            break;
        case ID_INDICATOR_NUM:
            on = keys.num;
            break;
        case ID_INDICATOR_SCRL:
            on = keys.scroll;
            break;
        default:
            continue;
        }
        // The text is blank only when the key is known to be off. An unknown state shows the text
        // greyed out, and indicatorShown then reports true.
        const QString text = keys.known && !on ? QString() : qtFromCore(LoadString(pane.id));
        if (pane.label->text() != text)
            pane.label->setText(text);
        pane.label->setEnabled(keys.known);
    }
}

bool CStatusBar::indicatorShown(int index) const {
    if (index < 0 || index >= GetCount())
        return false;
    return !m_panes[index].label->text().isEmpty();
}

void CStatusBar::showSendProgress(int done, int total, const QString& text) {
    // A range of 0 to 0 would turn the bar into Qt's busy indicator, so a total of zero becomes a
    // range of 0 to 1.
    m_progress->setRange(0, total > 0 ? total : 1);
    // Qt ignores a value beyond the range, so 7 of 5 is set as 5 instead of leaving the bar at its
    // old position.
    m_progress->setValue(std::min(done, m_progress->maximum()));
    m_progress->setFormat(text);
    m_progress->show();
}

void CStatusBar::showSendWarning(const QString& warning) {
    m_warning->setText(warning);
    m_warning->setToolTip(plainToolTip(warning));
    // An empty warning hides the label, so the same call both sets and withdraws it.
    m_warning->setVisible(!warning.isEmpty());
}

void CStatusBar::hideSendProgress() {
    m_progress->hide();
    m_warning->hide();
    m_warning->clear();
}

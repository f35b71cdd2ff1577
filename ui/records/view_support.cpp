/*
 * Helpers that act on widgets handed in by a pane: one turns the focus changes of the whole
 * application into enter and leave calls for a single view, one attaches tip texts, one sets a
 * bold font. The focus connection has view as its context object, so it ends when view is
 * destroyed.
 */
#include "ui/records/view_support.h"

#include "core/platform/qt_text.h"
#include "core/platform/string_table.h"
#include "ui/shell/brevolin_app.h"
#include "ui/shell/main_frame.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

void watchViewActivation(QWidget* view, std::function<void(bool)> onActivate) {
    QObject::connect(qApp, &QApplication::focusChanged, view,
                     [view, onActivate = std::move(onActivate)](QWidget* old, QWidget* now) {
                         // A null now means that no widget of the application has the focus.
                         if (!now || now->window() != view->window())
                             return;
                         const bool wasIn = old && view->isAncestorOf(old);
                         const bool isIn = view->isAncestorOf(now) || now == view;
                         // Moving between two children of view gives true for both, so nothing is
                         // reported.
                         if (wasIn != isIn)
                             onActivate(isIn);
                     });
}

void addViewToolTips(std::initializer_list<std::pair<QWidget*, UINT>> tools) {
    CMainFrame* frame = AfxGetMainWnd();
    if (frame)
        frame->toolTipControl().Activate(frame->m_bToolTipsActive);
    for (const auto& [widget, id] : tools) {
        if (!widget)
            continue;
        const QString text = qtFromCore(LoadString(id));
        if (frame)
            frame->toolTipControl().AddTool(widget, text);
        else
            widget->setToolTip(text);
    }
}

void makeLabelsBold(const QWidget* of, std::initializer_list<QWidget*> labels) {
    QFont bold = of->font();
    bold.setWeight(QFont::Bold);
    // Null entries are skipped, so a caller may pass labels it did not create.
    for (QWidget* label : labels)
        if (label)
            label->setFont(bold);
}

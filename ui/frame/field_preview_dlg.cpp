/*
 * Shows one field's values in a two-column list and keeps the layout in step with a resizable
 * window. The inputs are set after construction, so filling waits for the first show event:
 * OnInitDialog sets up the columns and the label, then FillPreview walks the records and hands the
 * rows to the list in one go. The walk runs inside that event and lets windows repaint at
 * intervals, so the records must stay alive until it ends.
 */
#include "ui/frame/field_preview_dlg.h"

#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"

#include "core/platform/message_box.h"
#include "core/platform/messages.h"
#include "core/platform/profile_table.h"
#include "core/platform/qt_text.h"
#include "core/platform/window_message.h"
#include "ui/frame/preview_list_box.h"
#include "ui/frame/split_lb.h"
#include "ui/res/dialog_builder.h"
#include "ui/shell/brevolin_app.h"
#include "ui/shell/main_frame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

namespace {

constexpr DlgItem kFieldPreviewDlgItems[] = {
    {DlgKind::Static, IDC_PREVIEW_LABEL, "Preview for the field '%s'", 7, 6, 205, 10,
     DlgStyle::NoWrap},
    {DlgKind::Custom, IDC_PREVIEW_HEADER, "Destination\nField", 7, 17, 205, 13, 0, nullptr,
     kSplitLBClassName},
    {DlgKind::Custom, IDC_PREVIEW_LIST, nullptr, 7, 32, 205, 114, DlgStyle::VScroll, nullptr,
     kPreviewListBoxClassName},
    {DlgKind::DefPushButton, IDOK, "&OK", 83, 151, 50, 14},
};

// How often a long walk shows its progress and lets the windows repaint.
constexpr int kProgressIntervalMs = 100;

// The message carries a bare pointer to the text, which is good only during the call, so it has to
// be sent and not posted.
void sendStatus(const std::string& text) {
    if (CMainFrame* main = AfxGetMainWnd())
        SendMessage(main->GetSafeHwnd(), WM_SEND_STATUS, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

} // namespace

const DlgTemplate kFieldPreviewTemplate{IDD_FIELD_PREVIEW, "Field Preview", 220, 172,
                                        kFieldPreviewDlgItems};

CFieldPreviewDlg::CFieldPreviewDlg(QWidget* parent) : QDialog(parent) {
    // The template refers to the header by its class name, so the class is registered before
    // buildDialog makes the controls.
    RegisterSplitLBClass();
    buildDialog(this, kFieldPreviewTemplate);
    // A resizable frame: the template's size is where it starts, not a fixed size.
    const QSize start = size();
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(start);
    // The smallest size is half the starting one: a start of 440 by 344 pixels can shrink to 220
    // by 172.
    setMinimumSize(start.width() / 2, start.height() / 2);
    setSizeGripEnabled(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    m_header = dlgControl<CSplitLB>(this, IDC_PREVIEW_HEADER);
    m_list = dlgControl<CPreviewListBox>(this, IDC_PREVIEW_LIST);
    connect(dlgControl<QPushButton>(this, IDOK), &QPushButton::clicked, this, &QDialog::accept);
}

CFieldPreviewDlg::~CFieldPreviewDlg() = default;

void CFieldPreviewDlg::showEvent(QShowEvent* event) {
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CFieldPreviewDlg::OnInitDialog() {
    // Set before the early return and before FillPreview, which processes events, so that no later
    // show event starts the setup again.
    m_initialised = true;
    if (!m_header || !m_list)
        return;
    m_header->SetCompanion(m_list, profile::FieldPreviewColumns.entry);
    if (!m_header->CreateColumnsFromText()) {
        m_header->AddColumn(QStringLiteral("Destination"));
        m_header->AddColumn(QStringLiteral("Field"));
    }
    // Saved positions are loaded once the columns exist. The list then gets a pointer to the
    // header's own columns and no copy, so the header has to stay alive as long as the list uses
    // them.
    m_header->LoadColumnPositions();
    m_list->setColumns(&m_header->columns());
    if (auto* label = dlgControl<QLabel>(this, IDC_PREVIEW_LABEL)) {
        QString format = label->text();
        label->setText(format.replace(QStringLiteral("%s"), qtFromCore(m_fieldName)));
    }
    FillPreview();
}

void CFieldPreviewDlg::FillPreview() {
    if (!m_list)
        return;
    std::vector<PreviewItem> rows;
    if (m_pRecords) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The list is not painted while the walk processes events; this and the wait cursor are
        // both undone after it.
        m_list->setUpdatesEnabled(false);
        FieldPreviewInput input{m_emailField, m_fieldName, m_separator,
                                m_pFieldList ? *m_pFieldList : FieldList{}};
        QElapsedTimer clock;
        clock.start();
        rows = collectFieldPreview(*m_pRecords, input, [&clock](int, const std::string& text) {
            // A walk that ends within 100 ms sends no progress text, and one of 950 ms sends nine
            // at most, as the clock starts again only after the repaint.
            if (clock.elapsed() >= kProgressIntervalMs) {
                sendStatus(formatString(LoadString(IDS_CHECKING).c_str(), text.c_str()));
                // Repaint only: the user cannot change the records under the walk meanwhile.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                clock.restart();
            }
            return true;
        });
        m_list->setUpdatesEnabled(true);
        sendStatus(std::string());
        QApplication::restoreOverrideCursor();
    }
    // Without records the list is given no rows, so nothing from an earlier fill is kept.
    m_list->setItems(std::move(rows));
}

void CFieldPreviewDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    auto* ok = dlgControl<QPushButton>(this, IDOK);
    if (!m_list || !ok)
        return;
    const int w = event->size().width();
    const int h = event->size().height();
    const int margin = m_list->x();
    const int top = m_list->y();
    const int bw = ok->width();
    const int bh = ok->height();
    // The list's left edge serves as the margin all round. With a height of 344, margin 14, list
    // top 64 and button height 28, the button goes to 302 and the list becomes 224 high, ending at
    // 288, one margin above the button.
    ok->move((w - bw) / 2, h - margin - bh);
    m_list->resize(w - 2 * margin, h - 2 * margin - top - bh);
    for (int id : {IDC_PREVIEW_LABEL, IDC_PREVIEW_HEADER}) {
        if (QWidget* control = dlgItemWidget(this, id))
            control->resize(w - margin - control->x(), control->height());
    }
}

/*
 * Shows one message with its subject, sender, recipient and body, as plain text or, when there is
 * an HTML part, in a rich text view laid over the plain editor. The constructor only builds the
 * controls; the contents are loaded from the members on the first show, so the caller has to set
 * them before that. On every resize the layout is recomputed by hand from the body's position and
 * the button's size.
 */
#include "ui/message/message_preview_dlg.h"

#include "core/platform/message_box.h"
#include "core/platform/qt_text.h"
#include "ui/message/message_font.h"
#include "ui/records/view_support.h"
#include "ui/res/dialog_builder.h"
#include "ui/res/icons.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextBrowser>

namespace {

constexpr DlgItem kMessagePreviewDlgItems[] = {
    {DlgKind::DefPushButton, IDOK, "&OK", 97, 135, 50, 14},
    {DlgKind::MultiLineEdit, IDC_MESSAGE_PREVIEW_BODY, nullptr, 7, 37, 232, 93,
     DlgStyle::ReadOnly | DlgStyle::VScroll | DlgStyle::HScroll},
    {DlgKind::Static, IDC_MESSAGE_PREVIEW_SUBJECT_LABEL, "Subject:", 7, 7, 31, 8, DlgStyle::Right},
    {DlgKind::Static, IDC_MESSAGE_PREVIEW_FROM_LABEL, "From:", 7, 17, 31, 8, DlgStyle::Right},
    {DlgKind::Static, IDC_MESSAGE_PREVIEW_TO_LABEL, "To:", 7, 27, 31, 8, DlgStyle::Right},
    {DlgKind::Static, IDC_MESSAGE_PREVIEW_SUBJECT, nullptr, 41, 7, 198, 8},
    {DlgKind::Static, IDC_MESSAGE_PREVIEW_SENDER, nullptr, 41, 17, 198, 8, DlgStyle::NoWrap},
    {DlgKind::Static, IDC_MESSAGE_PREVIEW_RECIPIENT, nullptr, 41, 27, 198, 8, DlgStyle::NoWrap},
};

// The header values that grow with the window's width; their labels keep their size.
constexpr int kTextIds[] = {IDC_MESSAGE_PREVIEW_SUBJECT, IDC_MESSAGE_PREVIEW_SENDER,
                            IDC_MESSAGE_PREVIEW_RECIPIENT};

} // namespace

// The size follows from the controls: the body's margin right of it and below the OK button.
const DlgTemplate kMessagePreviewDlg{IDD_MESSAGE_PREVIEW, "Message Preview", 246, 156,
                                     kMessagePreviewDlgItems};

CMessagePreviewDlg::CMessagePreviewDlg(QWidget* parent) : QDialog(parent) {
    buildDialog(this, kMessagePreviewDlg);
    // A resizable window with a maximise box, unlike most dialogs.
    setMinimumSize(0, 0);
    // QWIDGETSIZE_MAX is Qt's value for no upper limit, so together with the zero minimum it lets
    // the user resize freely.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint);
    m_bodyEdit = dlgControl<QPlainTextEdit>(this, IDC_MESSAGE_PREVIEW_BODY);
    m_okButton = dlgControl<QPushButton>(this, IDOK);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
}

CMessagePreviewDlg::~CMessagePreviewDlg() = default;

QString CMessagePreviewDlg::displayBody(const std::string& body) {
    // The merge's wrap breaks lines with a lone LF, the template with CR LF: both are one break.
    return editorFromCore(body);
}

// Fills the controls from the members. It relies on running once, as each run with HTML would
// create another view.
void CMessagePreviewDlg::OnInitDialog() {
    setDialogIcon(this);
    m_bodyEdit->setFont(readMessageFont());
    makeLabelsBold(this, {dlgItemWidget(this, IDC_MESSAGE_PREVIEW_SUBJECT_LABEL),
                          dlgItemWidget(this, IDC_MESSAGE_PREVIEW_FROM_LABEL),
                          dlgItemWidget(this, IDC_MESSAGE_PREVIEW_TO_LABEL)});
    m_bodyEdit->setPlainText(displayBody(m_body));
    // The plain editor is filled even when HTML is shown, then hidden. It still serves as the
    // layout reference for the HTML view, which is not part of the template and so copies its
    // geometry.
    if (!m_html.empty()) {
        m_htmlView = new QTextBrowser(this);
        m_htmlView->setObjectName("HtmlPreview");
        // A clicked link neither replaces the previewed message nor opens a browser.
        m_htmlView->setOpenLinks(false);
        m_htmlView->setOpenExternalLinks(false);
        m_htmlView->setGeometry(m_bodyEdit->geometry());
        m_htmlView->setHtml(QString::fromUtf8(m_html.data(), static_cast<int>(m_html.size())));
        m_bodyEdit->hide();
        m_htmlView->show();
    }
    dlgControl<QLabel>(this, IDC_MESSAGE_PREVIEW_SUBJECT)->setText(qtFromCore(m_subject));
    dlgControl<QLabel>(this, IDC_MESSAGE_PREVIEW_SENDER)->setText(qtFromCore(m_sender));
    dlgControl<QLabel>(this, IDC_MESSAGE_PREVIEW_RECIPIENT)->setText(qtFromCore(m_recipient));
}

// A dialog can be shown more than once, so the flag limits the loading to the first time. Loading
// comes before the base call, and members changed after that no longer affect the display.
void CMessagePreviewDlg::showEvent(QShowEvent* event) {
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CMessagePreviewDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // A resize can arrive while the constructor is still building the dialog, before these
    // pointers are set.
    if (!m_bodyEdit || !m_okButton)
        return;
    const int W = width();
    const int H = height();
    // The body's left edge serves as the margin on all sides, so the layout follows the scaled
    // template instead of fixed pixels.
    const int m = m_bodyEdit->x();
    const int w = m_okButton->width();
    const int h = m_okButton->height();
    // Centred, one margin above the bottom edge. With W 500, H 400, m 10 and a button of 100 by
    // 20, it lands at 200, 370.
    m_okButton->move((W - w) / 2, H - m - h);
    // Leaves one margin below the button and one above it. With the numbers above and the body at
    // y 60, the height is 400 - 20 - 60 - 20 = 300, so the body ends at 360, 10 above the button.
    // The floor of 0 covers windows too small for the layout.
    m_bodyEdit->resize(std::max(0, W - 2 * m), std::max(0, H - 2 * m - m_bodyEdit->y() - h));
    if (m_htmlView)
        m_htmlView->setGeometry(m_bodyEdit->geometry());
    // Only the right edge moves: each text keeps its position and height and is stretched to one
    // margin from the window's edge.
    for (int id : kTextIds) {
        if (QWidget* text = dlgItemWidget(this, id))
            text->resize(std::max(0, W - m - text->x()), text->height());
    }
}

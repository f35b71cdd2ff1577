/*
 * Builds the form that holds a mailing's subject and body, and gives it a handle for posted
 * messages. OnSend passes that handle to the send job, and what reaches it is routed to
 * WindowProc.
 */
#include "message/message_view.h"

#include "mailing/brevolin_doc.h"
#include "message/message_font.h"
#include "platform/messages.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

CMessageView::CMessageView(CBrevolinDoc* doc, QWidget* parent) : CFormView(doc, parent) {
    setObjectName(QStringLiteral("MessageView"));
    m_subjectLabel = new QLabel(QStringLiteral("&Subject:"), this);
    m_messageLabel = new QLabel(QStringLiteral("Message:"), this);
    m_subjectEdit = new QLineEdit(this);
    m_subjectEdit->setObjectName(QStringLiteral("IDC_1011"));
    m_bodyEdit = new QPlainTextEdit(this);
    m_bodyEdit->setObjectName(QStringLiteral("IDC_1012"));
    // The callback keeps a bare this, so the target must not outlive the view; owning it through a
    // member ties the two together.
    m_target = std::make_unique<MessageTarget>(
        [this](UINT msg, WPARAM wParam, LPARAM lParam) { return WindowProc(msg, wParam, lParam); });
}

CMessageView::~CMessageView() = default;

HWND CMessageView::hwnd() const {
    return m_target->hwnd();
}

// Read from the body editor itself, so no second copy of the font can differ from what is shown.
QFont CMessageView::messageFont() const {
    return m_bodyEdit->font();
}

void CMessageView::InsertText(const QString&) {}

void CMessageView::OnSelectFont() {}

void CMessageView::OnInitialUpdate() {}

bool CMessageView::DoDataExchange(bool) {
    return true;
}

void CMessageView::resizeEvent(QResizeEvent* event) {
    CFormView::resizeEvent(event);
}

LRESULT CMessageView::WindowProc(UINT, WPARAM, LPARAM) {
    return 0;
}

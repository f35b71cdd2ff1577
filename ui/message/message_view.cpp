#include "ui/message/message_view.h"

#include "core/platform/message_box.h"
#include "core/platform/messages.h"
#include "core/platform/qt_text.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "ui/frame/child_frame.h"
#include "ui/mailing/brevolin_doc.h"
#include "ui/message/message_font.h"
#include "ui/res/dialog_builder.h"
#include "ui/res/resource_ids.h"
#include "ui/shell/brevolin_app.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/modal_dialog.h"

#include <QDropEvent>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

namespace {

constexpr DlgItem kMessageItems[] = {
    {DlgKind::Static, IDC_MESSAGE_VIEW_SUBJECT_LABEL, "&Subject:", 5, 9, 38, 10,
     DlgStyle::Right | DlgStyle::NoWrap},
    {DlgKind::Edit, IDC_MESSAGE_VIEW_SUBJECT, nullptr, 49, 7, 15, 14},
    {DlgKind::Static, IDC_MESSAGE_VIEW_MESSAGE_LABEL, "Message:", 7, 25, 36, 8,
     DlgStyle::Right | DlgStyle::NoWrap},
    {DlgKind::MultiLineEdit, IDC_MESSAGE_VIEW_MESSAGE, nullptr, 7, 36, 35, 15,
     DlgStyle::VScroll | DlgStyle::HScroll | DlgStyle::WantReturn},
};

} // namespace

const DlgTemplate kMessageViewForm{IDD_MESSAGE_VIEW, nullptr,       330, 90,
                                   kMessageItems,    DlgFrame::Form};

CMessageView::CMessageView(CBrevolinDoc* doc, QWidget* parent) : CFormView(doc, parent) {
    setObjectName(QStringLiteral("MessageView"));
    buildForm(kMessageViewForm);
    m_subjectLabel = dlgControl<QLabel>(this, IDC_MESSAGE_VIEW_SUBJECT_LABEL);
    m_messageLabel = dlgControl<QLabel>(this, IDC_MESSAGE_VIEW_MESSAGE_LABEL);
    m_subjectEdit = dlgControl<QLineEdit>(this, IDC_MESSAGE_VIEW_SUBJECT);
    m_bodyEdit = dlgControl<QPlainTextEdit>(this, IDC_MESSAGE_VIEW_MESSAGE);
    m_subjectLabel->setBuddy(m_subjectEdit);
    m_formSubject = m_subjectEdit->geometry();
    m_formSubjectLabel = m_subjectLabel->geometry();
    m_formMessageLabel = m_messageLabel->geometry();
    m_formBody = m_bodyEdit->geometry();
    // Long lines stay long: the body is a template, wrapped only when a message is merged.
    m_bodyEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_bodyEdit->setTabChangesFocus(false);

    // A change marks the mailing modified; the text stays in the edit until someone pulls it.
    connect(m_subjectEdit, &QLineEdit::textChanged, this, [this] {
        if (document())
            document()->SetModifiedFlag();
    });
    connect(m_bodyEdit, &QPlainTextEdit::textChanged, this, [this] {
        if (document())
            document()->SetModifiedFlag();
    });

    OnCommand(ID_SELECT_FONT, [this] { onSelectFont(); });

    // Files dropped on the body open as mailings, as anywhere else on the main window, instead
    // of putting their addresses into the template.
    m_bodyEdit->viewport()->installEventFilter(this);

    m_target = std::make_unique<MessageTarget>(
        [this](UINT msg, WPARAM wParam, LPARAM lParam) { return WindowProc(msg, wParam, lParam); });
}

CMessageView::~CMessageView() = default;

HWND CMessageView::hwnd() const {
    return m_target->hwnd();
}

QFont CMessageView::messageFont() const {
    return m_bodyEdit->font();
}

bool CMessageView::DoDataExchange(bool saveAndValidate) {
    if (saveAndValidate) {
        // A text the user did not touch keeps its bytes, whatever the editor would make of them.
        const QString subject = m_subjectEdit->text();
        if (subject != m_shownSubject) {
            m_subject = coreFromQt(subject);
            m_shownSubject = subject;
        }
        const QString body = m_bodyEdit->toPlainText();
        if (body != m_shownBody) {
            m_message = coreFromEditor(body);
            m_shownBody = body;
        }
        return true;
    }
    m_subjectEdit->setText(qtFromCore(m_subject));
    m_subjectEdit->setCursorPosition(0);
    m_shownSubject = m_subjectEdit->text();
    m_bodyEdit->setPlainText(editorFromCore(m_message));
    m_shownBody = m_bodyEdit->toPlainText();
    return true;
}

void CMessageView::InsertText(const QString& text) {
    QTextCursor cursor = m_bodyEdit->textCursor();
    const qsizetype start = cursor.selectionStart();
    const qsizetype end = cursor.selectionEnd();
    UpdateData(true);
    // Positions are the edit's; the body is taken as the edit shows it, since it changes now.
    const QString shown = m_bodyEdit->toPlainText();
    const std::string body = coreFromEditor(shown);
    const std::size_t from = corePositionFromEditor(shown, start);
    const std::size_t to = std::max(from, corePositionFromEditor(shown, end));
    const std::string inserted = coreFromEditor(text);
    m_message = body.substr(0, from) + inserted + body.substr(to);
    if (document())
        document()->SetModifiedFlag();
    // The edit takes the same change through its cursor, so that Undo takes it back; it then
    // shows exactly the new member.
    cursor.insertText(editorFromCore(inserted));
    m_shownBody = m_bodyEdit->toPlainText();
    m_bodyEdit->setFocus(Qt::OtherFocusReason);
    m_bodyEdit->setTextCursor(cursor);
    m_bodyEdit->ensureCursorVisible();
}

void CMessageView::applyMessageFont(const QFont& font) {
    m_bodyEdit->setFont(font);
    m_subjectEdit->setFont(font);
    layoutEdits();
}

namespace {

// The span in which two texts differ: from the first character that differs to the last one, as
// (start, length in from, length in to).
struct Difference {
    qsizetype start = 0;
    qsizetype fromLength = 0;
    qsizetype toLength = 0;
};

Difference difference(const QString& from, const QString& to) {
    const qsizetype shorter = std::min(from.size(), to.size());
    qsizetype start = 0;
    while (start < shorter && from[start] == to[start])
        ++start;
    qsizetype end = 0;
    while (end < shorter - start && from[from.size() - 1 - end] == to[to.size() - 1 - end])
        ++end;
    // Never split a surrogate pair.
    if (start > 0 && from[start - 1].isHighSurrogate())
        --start;
    if (end > 0 && from[from.size() - end].isLowSurrogate())
        --end;
    return {start, from.size() - start - end, to.size() - start - end};
}

} // namespace

void CMessageView::replaceTexts(const std::string& subject, const std::string& body) {
    const QString wantedSubject = qtFromCore(subject);
    if (m_subjectEdit->text() != wantedSubject) {
        const Difference d = difference(m_subjectEdit->text(), wantedSubject);
        m_subjectEdit->setSelection(static_cast<int>(d.start), static_cast<int>(d.fromLength));
        m_subjectEdit->insert(wantedSubject.mid(d.start, d.toLength));
    }
    m_subject = subject;
    m_shownSubject = m_subjectEdit->text();

    const QString wantedBody = editorFromCore(body);
    const QString shownBody = m_bodyEdit->toPlainText();
    if (shownBody != wantedBody) {
        const Difference d = difference(shownBody, wantedBody);
        QTextCursor cursor(m_bodyEdit->document());
        cursor.beginEditBlock();
        cursor.setPosition(static_cast<int>(d.start));
        cursor.setPosition(static_cast<int>(d.start + d.fromLength), QTextCursor::KeepAnchor);
        cursor.insertText(wantedBody.mid(d.start, d.toLength));
        cursor.endEditBlock();
    }
    m_message = body;
    m_shownBody = m_bodyEdit->toPlainText();
}

void CMessageView::OnInitialUpdate() {
    applyMessageFont(readMessageFont());

    QFont labelFont = font();
    labelFont.setWeight(QFont::Bold);
    m_subjectLabel->setFont(labelFont);
    m_messageLabel->setFont(labelFont);

    if (CMainFrame* main = AfxGetMainWnd()) {
        main->toolTipControl().Activate(main->m_bToolTipsActive);
        main->toolTipControl().AddTool(m_subjectEdit,
                                       QString::fromStdString(LoadString(IDS_TIP_SUBJECT)));
        main->toolTipControl().AddTool(m_bodyEdit,
                                       QString::fromStdString(LoadString(IDS_TIP_MESSAGE)));
    }
    layoutEdits();
}

void CMessageView::onSelectFont() {
    // The dialog lists the faces that exist: start it on the one the edits really show (a
    // "Courier" from the profile is drawn with the system's nearest typewriter face).
    QFont current = m_bodyEdit->font();
    current.setFamily(QFontInfo(current).family());
    QFontDialog dialog(current, window());
    dialog.setWindowTitle(qtFromCore(LoadString(IDS_FONT_TITLE)));
    if (runModalDialog(dialog) != QDialog::Accepted)
        return;
    const QFont chosen = dialog.selectedFont();
    if (const Status written = writeMessageFont(chosen); !written)
        showBox(written.error(), MB_ICONEXCLAMATION);
    // The saved settings, as every other mailing will read them when its views are made.
    applyMessageFont(readMessageFont());
    if (CChildFrame* frame = document() ? document()->frame() : nullptr)
        frame->fitMessagePane();
}

bool CMessageView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_bodyEdit->viewport() &&
        (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
         event->type() == QEvent::Drop)) {
        auto* drop = static_cast<QDropEvent*>(event);
        QStringList files;
        for (const QUrl& url : drop->mimeData()->urls())
            if (url.isLocalFile())
                files.append(url.toLocalFile());
        if (files.isEmpty())
            return CFormView::eventFilter(watched, event);
        drop->acceptProposedAction();
        if (event->type() == QEvent::Drop)
            if (CBrevolinApp* app = AfxGetApp())
                for (const QString& file : files)
                    app->OpenDocumentFile(file);
        return true;
    }
    return CFormView::eventFilter(watched, event);
}

void CMessageView::resizeEvent(QResizeEvent* event) {
    CFormView::resizeEvent(event);
    layoutEdits();
}

int CMessageView::preferredHeight() const {
    constexpr int kBodyLines = 3;
    const int subjectHeight = std::max(m_formSubject.height(), m_subjectEdit->sizeHint().height());
    const int bodyTop = m_formBody.y() + subjectHeight - m_formSubject.height();
    const int lines = kBodyLines * QFontMetrics(m_bodyEdit->font()).lineSpacing();
    const int frame = 2 * m_bodyEdit->frameWidth() +
                      2 * static_cast<int>(m_bodyEdit->document()->documentMargin());
    return bodyTop + lines + frame + m_formBody.x();
}

void CMessageView::layoutEdits() {
    if (!m_bodyEdit || !m_subjectEdit)
        return;
    // The subject is as high as its font needs (never lower than the form makes it), its label
    // stays centred beside it, and the message label and the body move down by what it grew.
    const int subjectHeight = std::max(m_formSubject.height(), m_subjectEdit->sizeHint().height());
    const int grown = subjectHeight - m_formSubject.height();
    m_subjectEdit->setGeometry(m_formSubject.x(), m_formSubject.y(), m_subjectEdit->width(),
                               subjectHeight);
    m_subjectLabel->move(m_formSubjectLabel.x(), m_formSubjectLabel.y() + grown / 2);
    m_messageLabel->move(m_formMessageLabel.x(), m_formMessageLabel.y() + grown);
    m_bodyEdit->move(m_formBody.x(), m_formBody.y() + grown);

    // The body keeps equal margins at left, right and bottom; the subject ends where it does.
    const int m = m_bodyEdit->x();
    const QRect client = rect();
    m_bodyEdit->resize(std::max(0, client.width() - 2 * m),
                       std::max(0, client.bottom() + 1 - m - m_bodyEdit->y()));
    m_subjectEdit->resize(std::max(0, client.right() + 1 - m - m_subjectEdit->x()),
                          m_subjectEdit->height());
    update();
}

LRESULT CMessageView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TEMPLATE_ERROR)
        return onTemplateError(wParam, lParam);
    return 0;
}

LRESULT CMessageView::onTemplateError(WPARAM wParam, LPARAM lParam) {
    const std::size_t position = lParam > 0 ? static_cast<std::size_t>(lParam) : 0;
    if (CChildFrame* frame = document() ? document()->frame() : nullptr) {
        frame->SetActiveView(this);
        if (QMdiArea* area = frame->mdiArea())
            area->setActiveSubWindow(frame);
    }
    if (wParam == 1) {
        const std::string subject = coreFromQt(m_subjectEdit->text());
        const bool same = m_subjectEdit->text() == m_shownSubject;
        m_subjectEdit->setFocus(Qt::OtherFocusReason);
        m_subjectEdit->setCursorPosition(
            static_cast<int>(editorPositionFromCore(same ? m_subject : subject, position)));
        m_subjectEdit->deselect();
    } else {
        const QString shown = m_bodyEdit->toPlainText();
        const std::string body = shown == m_shownBody ? m_message : coreFromEditor(shown);
        m_bodyEdit->setFocus(Qt::OtherFocusReason);
        QTextCursor cursor = m_bodyEdit->textCursor();
        cursor.setPosition(static_cast<int>(editorPositionFromCore(body, position)));
        m_bodyEdit->setTextCursor(cursor);
        m_bodyEdit->ensureCursorVisible();
    }
    return 0;
}

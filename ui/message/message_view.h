#pragma once
// The message pane (form 130, top left of a mailing window): the one-line subject and the
// multi-line body template. The view owns both texts, in the core's form (bytes, CR LF line
// ends); the edits hold them for the user and exchange them only through UpdateData. It also
// shows the message font, receives the insert tools' tokens (InsertText) and puts the caret on
// a template error (WM_TEMPLATE_ERROR to hwnd()).
#include "core/platform/window_message.h"
#include "ui/frame/form_view.h"
#include "ui/res/dialog_template.h"

#include <QFont>
#include <QString>

#include <memory>
#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

// Template 130 and its control ids.
inline constexpr int IDD_MESSAGE_VIEW = 130;
inline constexpr int IDC_MESSAGE_VIEW_SUBJECT_LABEL = 1024;
inline constexpr int IDC_MESSAGE_VIEW_SUBJECT = 1011;
inline constexpr int IDC_MESSAGE_VIEW_MESSAGE_LABEL = 1027;
inline constexpr int IDC_MESSAGE_VIEW_MESSAGE = 1012;

class CMessageView : public CFormView {
    Q_OBJECT
public:
    CMessageView(CBrevolinDoc* doc, QWidget* parent);
    ~CMessageView() override;

    // The members: valid after UpdateData(true); set them, then UpdateData(false).
    const std::string& subject() const { return m_subject; }
    const std::string& body() const { return m_message; }
    void setSubject(std::string subject) { m_subject = std::move(subject); }
    void setBody(std::string body) { m_message = std::move(body); }

    // Puts text into the body at its selection (replacing it), marks the mailing modified and
    // leaves the caret after the text, the body focused. The subject is never the target.
    void InsertText(const QString& text);

    // Gives the subject and the body these texts (core bytes) the way an edit by the user would:
    // each edit replaces only the part that differs, as one step of its undo history, so that
    // Undo takes the change back. The members follow.
    void replaceTexts(const std::string& subject, const std::string& body);

    // Answers WM_TEMPLATE_ERROR (wParam 0 body, 1 subject; lParam the byte position).
    HWND hwnd() const;

    QFont messageFont() const;
    // Select Message Font (20002).
    void onSelectFont();

    // How high the pane wants to be to show the subject and three lines of the body in the
    // message font.
    int preferredHeight() const;

    QLineEdit* subjectEdit() const { return m_subjectEdit; }
    QPlainTextEdit* bodyEdit() const { return m_bodyEdit; }

    void OnInitialUpdate() override;

protected:
    bool DoDataExchange(bool saveAndValidate) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT onTemplateError(WPARAM wParam, LPARAM lParam);
    void applyMessageFont(const QFont& font);
    void layoutEdits();

    std::string m_message;
    std::string m_subject;
    // What the edits showed when the members were last pushed or pulled: an edit that still
    // shows it has not been changed, and its member keeps its exact bytes.
    QString m_shownSubject;
    QString m_shownBody;
    QLabel* m_subjectLabel = nullptr;
    QLabel* m_messageLabel = nullptr;
    QLineEdit* m_subjectEdit = nullptr;
    QPlainTextEdit* m_bodyEdit = nullptr;
    // Where the form puts the subject, its label, the message label and the body: the subject
    // grows to its font, and what lies below it moves down by as much.
    QRect m_formSubject;
    QRect m_formSubjectLabel;
    QRect m_formMessageLabel;
    QRect m_formBody;
    std::unique_ptr<MessageTarget> m_target;
};

// The template CMessageView is built from.
extern const DlgTemplate kMessageViewForm;

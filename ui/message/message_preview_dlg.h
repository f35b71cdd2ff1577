#pragma once
// The message one record would receive, read-only: subject, sender, recipient and body as the
// destinations view merged them (template 134). The dialog computes nothing itself beyond making
// every line break of the body show; its body is in the message font, its labels bold, and it
// grows and shrinks with its window.
//
//     CMessagePreviewDlg dlg(view);
//     dlg.setSubject(merged.subject); dlg.setBody(merged.body);
//     dlg.setSender(settings.sender); dlg.setRecipient(merged.recipient);
//     runModalDialog(dlg);
#include "ui/res/dialog_template.h"

#include <QDialog>

#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTextBrowser;

// Template 134 and its control ids.
inline constexpr int IDD_MESSAGE_PREVIEW = 134;
inline constexpr int IDC_MESSAGE_PREVIEW_SUBJECT = 1011;
inline constexpr int IDC_MESSAGE_PREVIEW_BODY = 1012;
inline constexpr int IDC_MESSAGE_PREVIEW_SENDER = 1013;
inline constexpr int IDC_MESSAGE_PREVIEW_RECIPIENT = 1014;
inline constexpr int IDC_MESSAGE_PREVIEW_SUBJECT_LABEL = 1024;
inline constexpr int IDC_MESSAGE_PREVIEW_FROM_LABEL = 1025;
inline constexpr int IDC_MESSAGE_PREVIEW_TO_LABEL = 1026;

class CMessagePreviewDlg : public QDialog {
    Q_OBJECT
public:
    explicit CMessagePreviewDlg(QWidget* parent = nullptr);
    ~CMessagePreviewDlg() override;

    // Core bytes (the body with CR LF and the wrap's lone LF). Set before the dialog is shown.
    void setBody(std::string body) { m_body = std::move(body); }
    void setSender(std::string sender) { m_sender = std::move(sender); }
    void setSubject(std::string subject) { m_subject = std::move(subject); }
    void setRecipient(std::string recipient) { m_recipient = std::move(recipient); }
    // A formatted message: the HTML part, shown in place of the text as a reader's mail program
    // shows it (links are not followed, nothing is fetched from outside). Empty: the text.
    void setHtml(std::string html) { m_html = std::move(html); }

    // The body as the edit shows it: every LF a line break, CR LF one break.
    static QString displayBody(const std::string& body);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnInitDialog();

    std::string m_body;
    std::string m_sender;
    std::string m_subject;
    std::string m_recipient;
    std::string m_html;
    bool m_initialised = false;
    QPlainTextEdit* m_bodyEdit = nullptr;
    QTextBrowser* m_htmlView = nullptr;
    QPushButton* m_okButton = nullptr;
};

extern const DlgTemplate kMessagePreviewDlg;

#pragma once
// The Find/Replace sheet's view of one mailing window: the subject and body of the message view,
// the records of the destinations view's list and the names of the database view's field list.
// A match is shown as the selected text in the subject or body edit, or as the current row of the
// record or field list.
#include "ui/frame/find_replace_sheet.h"

#include <QPointer>

#include <string>
#include <vector>

class CChildFrame;

class ChildFrameFindHost : public IFindReplaceHost {
public:
    explicit ChildFrameFindHost(CChildFrame& frame);

    FindTexts texts() override;
    FindPosition currentPosition() override;
    bool isShown(const FindMatch& match) override;
    void showMatch(const FindMatch& match) override;
    void applyChanges(const ReplaceAllResult& changed) override;
    void showStatus(const QString& text) override;
    // A match in a record also says which field it is in and at which character.
    QString describeMatch(const FindMatch& match) override;

private:
    QPointer<CChildFrame> m_frame;
    std::string m_subject;
    std::string m_body;
    std::vector<std::string> m_fields;
};

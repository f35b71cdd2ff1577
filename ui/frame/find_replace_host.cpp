/*
 * Connects the find and replace sheet to one mailing window. texts() takes copies of the subject,
 * the body and the field names and points at the live record model; matches come back as offsets
 * into these, and showMatch() turns them into selections in the panes. Replacements are made in
 * the copies, which applyChanges() writes back, while the records are changed in place and only
 * need showing again. So texts() has to run before showMatch() or applyChanges(), and its copies
 * must still agree with the editors. Editor positions and core offsets are counted differently and
 * are converted at each crossing.
 */
#include "ui/frame/find_replace_host.h"

#include "core/platform/qt_text.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/records/record_fields.h"
#include "ui/frame/child_frame.h"
#include "ui/mailing/brevolin_doc.h"
#include "ui/message/message_view.h"
#include "ui/records/database_view.h"
#include "ui/records/destinations_view.h"
#include "ui/records/field_list_box.h"
#include "ui/records/record_list_box.h"
#include "ui/shell/brevolin_app.h"
#include "ui/shell/main_frame.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace {

// The focus may sit on a child, such as the in-place edit of a list, so descendants count as well
// as the widget itself. A null on either side gives false.
bool isWithin(const QWidget* w, const QWidget* ancestor) {
    return w && ancestor && (w == ancestor || ancestor->isAncestorOf(w));
}

} // namespace

ChildFrameFindHost::ChildFrameFindHost(CChildFrame& frame) : m_frame(&frame) {}

FindTexts ChildFrameFindHost::texts() {
    FindTexts texts;
    if (!m_frame || !m_frame->messageView() || !m_frame->destinationsView() ||
        !m_frame->databaseView())
        return texts;
    CRecordListBox& records = m_frame->destinationsView()->recordList();
    CFieldListBox& fields = m_frame->databaseView()->fieldList();
    // Open in-place edits are ended before the model and the field names are taken, so that the
    // search does not run beside a half-finished edit.
    records.EndEdit();
    fields.EndEdit();
    CMessageView* message = m_frame->messageView();
    message->UpdateData(true);
    m_subject = message->subject();
    m_body = message->body();
    m_fields = fields.copyFields();
    // The pointers lead into this host's members and the list's model: they hold only while both
    // exist, and the next call overwrites the three copies. With a pane missing, the result is
    // returned without these pointers.
    texts.subject = &m_subject;
    texts.body = &m_body;
    texts.records = &records.model();
    texts.fieldItems = &m_fields;
    return texts;
}

FindPosition ChildFrameFindHost::currentPosition() {
    if (!m_frame || !m_frame->messageView())
        return {};
    // The widget of the mailing window that had the focus last, even while the sheet has it now.
    const QWidget* focus = m_frame->window()->focusWidget();
    CMessageView* message = m_frame->messageView();
    if (QLineEdit* subject = message->subjectEdit(); subject && focus == subject) {
        // The end of a selection counts, not its start, so that a search going on from here passes
        // the match now shown: with characters 6 to 10 selected the position is 10.
        const int end =
            subject->hasSelectedText() ? subject->selectionEnd() : subject->cursorPosition();
        return {FindPart::Subject, 0, corePositionFromEditor(subject->text(), end)};
    }
    if (QPlainTextEdit* body = message->bodyEdit(); body && isWithin(focus, body)) {
        return {FindPart::Message, 0,
                corePositionFromEditor(body->toPlainText(), body->textCursor().selectionEnd())};
    }
    if (m_frame->destinationsView() &&
        isWithin(focus, &m_frame->destinationsView()->recordList())) {
        // A list gives only its row, with offset 0; when no row is selected, GetCurSel() is below
        // 0 and the first row is used.
        const int row = m_frame->destinationsView()->recordList().GetCurSel();
        return {FindPart::Records, row < 0 ? 0 : row, 0};
    }
    if (m_frame->databaseView() && isWithin(focus, &m_frame->databaseView()->fieldList())) {
        const int row = m_frame->databaseView()->fieldList().GetCurSel();
        return {FindPart::DataFields, row < 0 ? 0 : row, 0};
    }
    return {};
}

bool ChildFrameFindHost::isShown(const FindMatch& match) {
    if (!m_frame || !m_frame->messageView())
        return false;
    CMessageView* message = m_frame->messageView();
    switch (match.at.part) {
    case FindPart::Subject: {
        QLineEdit* edit = message->subjectEdit();
        if (!edit || !edit->hasSelectedText())
            return false;
        // Both ends must agree: a match at offset 6 with length 4 is shown only when the selection
        // runs exactly from 6 to 10, so a selection the user has widened or moved no longer
        // counts.
        return corePositionFromEditor(edit->text(), edit->selectionStart()) == match.at.offset &&
               corePositionFromEditor(edit->text(), edit->selectionEnd()) ==
                   match.at.offset + match.length;
    }
    case FindPart::Message: {
        QPlainTextEdit* edit = message->bodyEdit();
        if (!edit)
            return false;
        const QTextCursor cursor = edit->textCursor();
        // The plain text has one character for each cursor position, with a newline at each block
        // break, so the cursor's positions can be converted against it.
        const QString text = edit->toPlainText();
        return cursor.hasSelection() &&
               corePositionFromEditor(text, cursor.selectionStart()) == match.at.offset &&
               corePositionFromEditor(text, cursor.selectionEnd()) ==
                   match.at.offset + match.length;
    }
    case FindPart::Records:
        // For the two lists the selected row alone decides; the offset and the length of the match
        // are not compared.
        return m_frame->destinationsView() &&
               m_frame->destinationsView()->recordList().GetCurSel() == match.at.item;
    case FindPart::DataFields:
        return m_frame->databaseView() &&
               m_frame->databaseView()->fieldList().GetCurSel() == match.at.item;
    }
    return false;
}

void ChildFrameFindHost::showMatch(const FindMatch& match) {
    if (!m_frame || !m_frame->messageView())
        return;
    CMessageView* message = m_frame->messageView();
    switch (match.at.part) {
    case FindPart::Subject:
        if (QLineEdit* edit = message->subjectEdit()) {
            // The offsets belong to the copy made by texts(), so they are converted against
            // m_subject and not the edit's present text. Each end is converted by itself, because
            // a length in core characters need not be the same length in the editor.
            const auto start = editorPositionFromCore(m_subject, match.at.offset);
            const auto end = editorPositionFromCore(m_subject, match.at.offset + match.length);
            edit->setSelection(static_cast<int>(start), static_cast<int>(end - start));
        }
        break;
    case FindPart::Message:
        if (QPlainTextEdit* edit = message->bodyEdit()) {
            QTextCursor cursor = edit->textCursor();
            // The first call moves cursor and anchor together to the start; the second moves the
            // cursor alone, which makes the selection. textCursor() returned a copy, so nothing
            // shows until setTextCursor().
            cursor.setPosition(static_cast<int>(editorPositionFromCore(m_body, match.at.offset)));
            cursor.setPosition(
                static_cast<int>(editorPositionFromCore(m_body, match.at.offset + match.length)),
                QTextCursor::KeepAnchor);
            edit->setTextCursor(cursor);
            edit->ensureCursorVisible();
        }
        break;
    // A row is selected whole; the found text in it is marked, so that two matches in one row
    // can be told apart.
    case FindPart::Records:
        if (m_frame->destinationsView()) {
            CRecordListBox& records = m_frame->destinationsView()->recordList();
            records.SetCurSel(match.at.item);
            records.setFoundText(match.at.item, match.at.offset, match.length);
        }
        break;
    case FindPart::DataFields:
        if (m_frame->databaseView()) {
            CFieldListBox& fields = m_frame->databaseView()->fieldList();
            fields.SetCurSel(match.at.item);
            fields.setFoundText(match.at.item, match.at.offset, match.length);
        }
        break;
    }
}

QString ChildFrameFindHost::describeMatch(const FindMatch& match) {
    if (match.at.part != FindPart::Records || !m_frame || !m_frame->destinationsView() ||
        !m_frame->databaseView() || !m_frame->document())
        return IFindReplaceHost::describeMatch(match);
    const RecordList& records = m_frame->destinationsView()->recordList().model();
    // A match can outlast its record, for instance when rows were deleted since the search; the
    // general description then does instead of a read past the end.
    if (match.at.item < 0 || match.at.item >= records.GetCount())
        return IFindReplaceHost::describeMatch(match);
    const std::string& separator = m_frame->databaseView()->separator();
    const std::vector<std::string>& fieldList = m_frame->document()->fieldList();
    const RecordFieldPosition at =
        fieldPositionInRecord(records.GetRecord(match.at.item).m_text, separator, match.at.offset);
    // Positions count from 0 inside and from 1 for the user: item 4, field 2, character 0 reads as
    // record 5, field 3, character 1.
    const auto character = static_cast<long long>(at.character + 1);
    if (separator.empty() || fieldList.empty())
        return qtFromCore(
            formatString(LoadString(IDS_FOUND_IN_RECORD_AT).c_str(), match.at.item + 1, character));
    // A record may hold more fields than the mailing has names: with three names, field index 3 is
    // reported as field 4 without a name.
    if (at.field >= static_cast<int>(fieldList.size()))
        return qtFromCore(formatString(LoadString(IDS_FOUND_IN_RECORD_UNNAMED).c_str(),
                                       match.at.item + 1, at.field + 1, character));
    const std::string& name = fieldList[static_cast<std::size_t>(at.field)];
    return qtFromCore(formatString(LoadString(IDS_FOUND_IN_RECORD_FIELD).c_str(), match.at.item + 1,
                                   at.field + 1, name.c_str(), character));
}

void ChildFrameFindHost::applyChanges(const ReplaceAllResult& changed) {
    if (!m_frame || !m_frame->messageView())
        return;
    CMessageView* message = m_frame->messageView();
    // As an edit by hand: Undo in the subject or the body takes the replacement back.
    if (changed.subjectChanged || changed.bodyChanged)
        message->replaceTexts(m_subject, m_body);
    if (changed.fieldsChanged && m_frame->databaseView()) {
        CDatabaseView* database = m_frame->databaseView();
        database->UpdateData(true);
        // A renamed e-mail field stays the e-mail field under its new name.
        std::string emailField = database->emailField();
        CFieldListBox& fields = database->fieldList();
        // Rows are matched by position, and the loop stops at the shorter of the two lists.
        for (int i = 0; i < static_cast<int>(m_fields.size()) && i < fields.GetCount(); ++i) {
            const std::string& name = m_fields[static_cast<size_t>(i)];
            const std::string old = fields.GetFieldName(i);
            if (old == name)
                continue;
            // The test is against the view's e-mail field, which stays as it was until the loop is
            // over, and not against the local copy. If the e-mail field A becomes B and the next
            // field B becomes C, the result is B; testing the local copy would carry it on to C.
            // The empty test keeps a blank field name from matching when no e-mail field is set.
            if (!old.empty() && old == database->emailField())
                emailField = name;
            fields.setFieldName(i, name);
        }
        // Set once every name is in place, so that the refresh that follows finds the list and the
        // e-mail field in agreement.
        database->setEmailField(emailField);
        database->RefreshFields();
        database->FieldsChanged();
    }
    // The replacements are already in the list's model, so the view only has to show them again.
    if (changed.recordsChanged && m_frame->destinationsView())
        m_frame->destinationsView()->UpdateData(false);
    // The document is marked whatever the flags say, so a call with nothing changed would mark it
    // too.
    if (CBrevolinDoc* doc = m_frame->document())
        doc->SetModifiedFlag();
}

void ChildFrameFindHost::showStatus(const QString& text) {
    // Without a main window the text is dropped.
    if (CMainFrame* main = AfxGetMainWnd())
        main->setMessageText(text);
}

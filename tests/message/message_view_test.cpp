// The message pane: data exchange, the caret on a template error, InsertText and the font.
#include "core/platform/messages.h"
#include "core/platform/profile.h"
#include "tests/frame/mailing_window_fixture.h"
#include "ui/message/message_font.h"
#include "ui/message/message_view.h"
#include "ui/records/destinations_view.h"
#include "ui/records/record_list_box.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// Checks how the message pane moves text between its members, its two editors and the document.
// Setters change only the members, UpdateData(false) shows them in the editors and
// UpdateData(true) reads the editors back, so the tests call it around each check of the text.
// Members hold UTF-8 bytes with CRLF line ends, while the editors count UTF-16 units with a single
// line break, which is why positions need converting. The font tests go through the profile, from
// which a new message view takes its font.
class MessageViewTest : public MailingWindowTest {
protected:
    void SetUp() override {
        MailingWindowTest::SetUp();
        ASSERT_TRUE(Start());
        view = activeFrame()->messageView();
    }
    CMessageView* view = nullptr;
};

TEST_F(MessageViewTest, MembersAndEditsMeetOnlyThroughUpdateData) {
    view->setSubject("Hello");
    view->setBody("one\r\ntwo");
    // The setter alone must not reach the editor.
    EXPECT_TRUE(view->subjectEdit()->text().isEmpty());
    view->UpdateData(false);
    EXPECT_EQ(view->subjectEdit()->text(), "Hello");
    EXPECT_EQ(view->bodyEdit()->toPlainText(), "one\ntwo");

    view->bodyEdit()->setPlainText(QStringLiteral("drei\nvier"));
    // The member keeps its old text although the editor has changed; only the next call carries
    // the new text over, turning "\n" back into "\r\n".
    EXPECT_EQ(view->body(), "one\r\ntwo");
    view->UpdateData(true);
    EXPECT_EQ(view->body(), "drei\r\nvier");
}

TEST_F(MessageViewTest, TypingMarksTheMailingModified) {
    EXPECT_FALSE(activeDoc()->IsModified());
    QTest::keyClicks(view->subjectEdit(), QStringLiteral("a"));
    EXPECT_TRUE(activeDoc()->IsModified());
    // Cleared between the two edits, so that typing in the body has to set the flag by itself.
    activeDoc()->SetModifiedFlag(false);
    QTest::keyClicks(view->bodyEdit(), QStringLiteral("b"));
    EXPECT_TRUE(activeDoc()->IsModified());
}

// A template error and the caret it must lead to. The position is a byte offset into the core
// text, the caret an offset in the editor, and which selects the subject (1) or the body (0).
struct TemplateErrorCase {
    const char* name;
    WPARAM which;
    const char* text; // core bytes
    LPARAM position;
    int caret; // editor position
};

// GoogleTest calls this to print a parameter, so a failure shows the case's name instead of the
// struct's raw bytes.
void PrintTo(const TemplateErrorCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixture already derives from the GoogleTest base class, so only the parameter interface is
// added; TestWithParam would bring in that base a second time.
class TemplateErrorTest : public MessageViewTest,
                          public ::testing::WithParamInterface<TemplateErrorCase> {};

TEST_P(TemplateErrorTest, CaretGoesBeforeTheFaultyByte) {
    const TemplateErrorCase& c = GetParam();
    // The focus starts elsewhere: the message moves it.
    FocusOn(view->bodyEdit());
    if (c.which == 1)
        view->setSubject(c.text);
    else
        view->setBody(c.text);
    view->UpdateData(false);
    // The record list belongs to another view, so the message has to activate the message view as
    // well as focus the right editor.
    FocusOn(&activeFrame()->destinationsView()->recordList());
    // SendMessage returns after the handler has run, so focus and caret can be checked at once.
    EXPECT_EQ(SendMessage(view->hwnd(), WM_TEMPLATE_ERROR, c.which, c.position), 0);
    if (c.which == 1) {
        EXPECT_EQ(QApplication::focusWidget(), view->subjectEdit());
        EXPECT_EQ(view->subjectEdit()->cursorPosition(), c.caret);
        EXPECT_FALSE(view->subjectEdit()->hasSelectedText());
    } else {
        EXPECT_EQ(QApplication::focusWidget(), view->bodyEdit());
        EXPECT_EQ(view->bodyEdit()->textCursor().position(), c.caret);
        EXPECT_FALSE(view->bodyEdit()->textCursor().hasSelection());
    }
    EXPECT_EQ(activeFrame()->GetActiveView(), view);
}

// In the emoji case four bytes become two UTF-16 units, so byte 7 is 2 + 3 = 5. In the body case
// each CRLF shrinks to one position, so byte 6 becomes 4. An offset past the end, 99 in a text of
// two characters, stops at 2. The literals are split after the escapes because a hex escape would
// otherwise swallow the following "e" or "a" as further digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateErrorTest,
    ::testing::Values(TemplateErrorCase{"SubjectAscii", 1, "Hello <%FIELD_x%>", 7, 7},
                      // "Grüße" is seven bytes and five characters.
                      TemplateErrorCase{"SubjectAfterUmlauts", 1,
                                        "Gr\xc3\xbc\xc3\x9f"
                                        "e<%X",
                                        7, 5},
                      TemplateErrorCase{"SubjectAfterEmoji", 1,
                                        "\xf0\x9f\x98\x80"
                                        "abc<%X",
                                        7, 5},
                      TemplateErrorCase{"BodyAfterLineEnds", 0, "a\r\nb\r\n<%X", 6, 4},
                      TemplateErrorCase{"BodyPastTheEnd", 0, "ab", 99, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessageViewTest, InsertTextReplacesTheBodySelectionAndLeavesTheCaretAfterIt) {
    view->setBody("Dear XX,\r\nbye");
    view->setSubject("subject");
    view->UpdateData(false);
    activeDoc()->SetModifiedFlag(false);
    // Even with the focus in the subject, the body is the target.
    QTextCursor cursor = view->bodyEdit()->textCursor();
    // "XX" follows "Dear " and so covers positions 5 and 6.
    cursor.setPosition(5);
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    view->bodyEdit()->setTextCursor(cursor);
    FocusOn(view->subjectEdit());
    view->InsertText(QStringLiteral("<%FIELD_Name%>"));
    view->UpdateData(true);
    EXPECT_EQ(view->body(), "Dear <%FIELD_Name%>,\r\nbye");
    EXPECT_EQ(view->subject(), "subject");
    // The 14 characters of the token start at 5, which puts the caret at 19, before the comma.
    EXPECT_EQ(view->bodyEdit()->textCursor().position(), 19);
    EXPECT_FALSE(view->bodyEdit()->textCursor().hasSelection());
    EXPECT_EQ(QApplication::focusWidget(), view->bodyEdit());
    EXPECT_TRUE(activeDoc()->IsModified());

    // Undo takes the insertion back.
    view->bodyEdit()->undo();
    // A single undo brings "XX" back too, so removing the selection and inserting the token must
    // form one undo step.
    view->UpdateData(true);
    EXPECT_EQ(view->body(), "Dear XX,\r\nbye");
}

TEST_F(MessageViewTest, FontComesFromTheProfileWithCourierTenByDefault) {
    // Nothing has been written to the MessageFont section yet, so these values are the defaults.
    const QFont font = view->messageFont();
    EXPECT_EQ(font.family(), "Courier");
    EXPECT_EQ(font.pointSize(), 10);
    EXPECT_EQ(view->subjectEdit()->font().family(), "Courier");

    // Longer than a face name may be: of the 40 letters, 31 must survive, as in a LOGFONT, whose
    // 32 places include the terminator.
    EXPECT_TRUE(WriteProfileString("MessageFont", "lfFaceName", std::string(40, 'F')));
    EXPECT_TRUE(WriteProfileInt("MessageFont", "lfHeight", 14));
    EXPECT_TRUE(WriteProfileInt("MessageFont", "lfWeight", 700));
    // 0x101 is 257, whose low byte is 1, so the font reads as italic.
    EXPECT_TRUE(WriteProfileInt("MessageFont", "lfItalic", 0x101)); // a byte: 1
    const QFont read = readMessageFont();
    EXPECT_EQ(read.family().size(), 31);
    EXPECT_EQ(read.pointSize(), 14);
    EXPECT_EQ(read.weight(), QFont::Bold);
    EXPECT_TRUE(read.italic());

    // What is written reads back the same, the face cut to 31 bytes.
    QFont chosen(QStringLiteral("DejaVu Sans Mono"), 12);
    EXPECT_TRUE(writeMessageFont(chosen));
    EXPECT_EQ(GetProfileString("MessageFont", "lfFaceName", ""), "DejaVu Sans Mono");
    EXPECT_EQ(GetProfileInt("MessageFont", "lfHeight", 0), 12);
    // The fallback is 9, so a 0 proves that the entry was really written and not just missing.
    EXPECT_EQ(GetProfileInt("MessageFont", "lfItalic", 9), 0);
    EXPECT_EQ(readMessageFont().family(), "DejaVu Sans Mono");
    EXPECT_EQ(readMessageFont().pointSize(), 12);
}

TEST_F(MessageViewTest, BodyKeepsEqualMarginsWhenTheViewResizes) {
    // Lets pending layout and resize events run before the geometry is read.
    QApplication::processEvents();
    const int m = view->bodyEdit()->x();
    EXPECT_GT(m, 0);
    // QRect::right() is the last column inside the rectangle, x + width - 1. In a view 400 wide
    // with a margin of 10, the body must end at column 389, leaving 390 to 399 free; bottom()
    // works the same way.
    EXPECT_EQ(view->bodyEdit()->geometry().right(), view->width() - 1 - m);
    EXPECT_EQ(view->bodyEdit()->geometry().bottom(), view->height() - 1 - m);
    EXPECT_EQ(view->subjectEdit()->geometry().right(), view->bodyEdit()->geometry().right());
}

// A large message font: the subject grows to show its letters whole, and the message label and
// the body move down by as much; the default font keeps the form's layout.
TEST_F(MessageViewTest, TheSubjectGrowsToALargeFont) {
    QApplication::processEvents();
    // Copies taken with the default font, as the baseline for the growth measured below.
    const QRect subjectBefore = view->subjectEdit()->geometry();
    const QRect bodyBefore = view->bodyEdit()->geometry();
    EXPECT_GE(subjectBefore.height(), view->subjectEdit()->sizeHint().height());

    // Written before the new mailing is opened, because the new view must pick up the font as it
    // is created.
    EXPECT_TRUE(writeMessageFont(QFont(QStringLiteral("DejaVu Sans Mono"), 24)));
    ASSERT_TRUE(app->OnFileNew());
    // Fetched again: the active frame is now the new one, while the fixture's view pointer still
    // refers to the first.
    CMessageView* big = activeFrame()->messageView();
    QApplication::processEvents();
    QLineEdit* subject = big->subjectEdit();
    EXPECT_EQ(subject->font().pointSize(), 24);
    EXPECT_GE(subject->height(), subject->sizeHint().height());
    EXPECT_GE(subject->height(), QFontMetrics(subject->font()).height());
    // The top edge stays put, so the whole gain in height goes downwards, and the body's top must
    // shift by exactly this amount.
    const int grown = subject->height() - subjectBefore.height();
    EXPECT_GT(grown, 0);
    EXPECT_EQ(subject->y(), subjectBefore.y());
    EXPECT_EQ(big->bodyEdit()->y(), bodyBefore.y() + grown);
    // The upper row has grown with the font, so that the body shows three lines of it.
    EXPECT_GE(big->height(), big->preferredHeight());
    EXPECT_GE(big->bodyEdit()->height(), 3 * QFontMetrics(big->bodyEdit()->font()).lineSpacing());
    // The body still keeps its margins.
    const int m = big->bodyEdit()->x();
    // Checked again because the body could also have been pushed down without being shortened,
    // which would move its lower edge out of place.
    EXPECT_EQ(big->bodyEdit()->geometry().bottom(), big->height() - 1 - m);
}

} // namespace

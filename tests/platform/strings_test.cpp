#include "core/platform/message_box.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>
#include <thread>

TEST(StringTable, QuotedTextsAndPromptParts) {
    EXPECT_EQ(LoadString(IDS_NO_MAIL_MUTEX), "Could not initialize the mail mutex.");
    EXPECT_EQ(LoadString(AFX_IDS_APP_TITLE), "Brevolin");
    EXPECT_EQ(PromptPart(20001, 0), "Send to the current destinations list");
    EXPECT_EQ(PromptPart(20001, 1), "Send");
    EXPECT_EQ(PromptPart(57636, 0), "Find the specified text");
    EXPECT_EQ(PromptPart(57636, 1), "");
    EXPECT_EQ(LoadString(1), "");
    EXPECT_FALSE(HasString(1));
}

TEST(StringTable, EveryNamedTextIsInTheTable) {
    const std::pair<UINT, const char*> named[] = {
        {IDS_APP_NAME, "Brevolin"},
        {IDS_FILE_EXCEPTION, "A file exception occured."},
        {IDS_NO_MAIL_MUTEX, "Could not initialize the mail mutex."},
        {IDS_SEND_NO_MUTEX, "Could not send the mail (no mutex available)."},
        {IDS_SEND_ABORTED, "Send aborted at user request"},
        {IDS_NO_EMAIL_FIELD, "No email field selected"},
        {IDS_FIELD_DELIMITER_EMPTY, "The Field Delimiter must not be empty."},
        {IDS_MESSAGE_SENT, "Message Sent!"},
        {IDS_SENT_NOT_TO_ALL, "Message sent, but not to all selected destinations."},
        {IDS_SEND_ERROR, "Error while sending the message.."},
        {IDS_NONE, "(none)"},
        {IDS_EXPORT_SEPARATOR_EMPTY, "The Field Separator of the export must not be empty."},
        {IDS_ENCLOSING_MISSING, "Enclosing '%%>' missing, at position %d. %s"},
        {IDS_WRONG_FIELD_NAME, "Wrong field name, at position %d (%s)."},
        {IDS_WRONG_ZONE, "Wrong zone definition, at position %d (%s)."},
        {IDS_TOKEN_ERROR, "Token error at position %d. %s"},
        {IDS_WHITE_SPACE_IN_TOKEN, "White space in token, at position %d (%s)."},
        {IDS_QUOTE_MISSING, "Closing quote missing in a conditional insert, at position %d. %s"},
        {IDS_TIP_RECORDS_LIST, "Records list"},
        {IDS_TIP_FIELDS_SEPARATOR, "Fields separator"},
        {IDS_TIP_EMAIL_FIELD, "Email field"},
        {IDS_TIP_FIELDS_LIST, "Fields list"},
        {IDS_TIP_INSERT_PREFORMATTED, "Insert preformatted text"},
        {IDS_TIP_INSERT_FIELD, "Insert field"},
        {IDS_TIP_SUBJECT, "The subject field"},
        {IDS_TIP_MESSAGE, "The message field"},
        {IDS_TIP_CONDITIONAL_INSERT, "Conditional insert field, text or file"},
        {IDS_TIP_INSERT_FILE, "Insert file"},
        {AFX_IDS_APP_TITLE, "Brevolin"},
        {AFX_IDS_IDLEMESSAGE, "For Help, press F1"},
        {AFX_IDP_ASK_TO_SAVE, "Save changes to %s?"},
    };
    for (const auto& [id, text] : named)
        EXPECT_EQ(LoadString(id), text) << id;
    EXPECT_TRUE(LoadString(IDS_DOCUMENT_STRING).starts_with("\nMessage\nBrevolin\n"));
}

TEST(StringTable, FormatHandlesLongTextsAndEscapes) {
    EXPECT_EQ(FormatString(LoadString(IDS_ENCLOSING_MISSING).c_str(), 4, ""),
              "Enclosing '%>' missing, at position 4. ");
    const std::string longName(5000, 'x');
    EXPECT_EQ(FormatString("%s!", longName.c_str()).size(), 5001u);
}

TEST(MessageBox, RecorderCapturesBoxesFromAnyThread) {
    MessageBoxRecorder boxes(IDNO);
    EXPECT_EQ(MessageBoxById(IDS_SEND_ABORTED), IDNO);
    std::thread([] { MessageBox("from worker", MB_YESNO); }).join();
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, "Send aborted at user request");
    EXPECT_EQ(boxes.boxes()[0].caption, "Brevolin");
    EXPECT_EQ(boxes.boxes()[1].type, MB_YESNO);
}

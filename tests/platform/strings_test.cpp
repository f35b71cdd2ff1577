#include "platform/message_box.h"
#include "platform/string_table.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>
#include <thread>

TEST(StringTable, QuotedTextsAndPromptParts) {
    EXPECT_EQ(LoadString(10003), "Could not initialize the mail mutex.");
    EXPECT_EQ(LoadString(57344), "Brevolin");
    EXPECT_EQ(PromptPart(20001, 0), "Send to the current destinations list");
    EXPECT_EQ(PromptPart(20001, 1), "Send");
    EXPECT_EQ(PromptPart(57636, 0), "Find the specified text");
    EXPECT_EQ(PromptPart(57636, 1), "");
    EXPECT_EQ(LoadString(1), "");
    EXPECT_FALSE(HasString(1));
}

TEST(StringTable, FormatHandlesLongTextsAndEscapes) {
    EXPECT_EQ(FormatString(LoadString(32785).c_str(), 4, ""),
              "Enclosing '%>' missing, at position 4. ");
    const std::string longName(5000, 'x');
    EXPECT_EQ(FormatString("%s!", longName.c_str()).size(), 5001u);
}

TEST(MessageBox, RecorderCapturesBoxesFromAnyThread) {
    MessageBoxRecorder boxes(IDNO);
    EXPECT_EQ(MessageBoxById(10006), IDNO);
    std::thread([] { MessageBox("from worker", MB_YESNO); }).join();
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, "Send aborted at user request");
    EXPECT_EQ(boxes.boxes()[0].caption, "Brevolin");
    EXPECT_EQ(boxes.boxes()[1].type, MB_YESNO);
}

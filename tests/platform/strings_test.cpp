/*
 * Checks the program's texts, which are looked up by number, and the message boxes that show them.
 * LoadString gives a text as stored, with its escapes and line breaks still in it; promptPart cuts
 * one piece out of a prompt and formatString fills values into a text. The header that names the
 * texts is read as a file, so its path has to come from the build.
 */
#include "core/platform/message_box.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <thread>

// A few texts the program's design fixes word for word, and the parts of a command prompt.
TEST(StringTable, FixedTextsAndPromptParts) {
    EXPECT_EQ(LoadString(AFX_IDS_APP_TITLE), "Brevolin");
    EXPECT_EQ(LoadString(IDS_NO_MAIL_MUTEX), "Could not initialize the mail mutex.");
    EXPECT_EQ(LoadString(IDS_SEND_ABORTED), "Send aborted at user request");
    // The doubled percent sign is still there because nothing has been formatted yet.
    EXPECT_EQ(LoadString(IDS_ENCLOSING_MISSING), "Enclosing '%%>' missing, at position %d. %s");
    EXPECT_TRUE(LoadString(IDS_DOCUMENT_STRING).starts_with("\nMessage\nBrevolin\n"));
    EXPECT_EQ(promptPart(20001, 0), "Send to the current destinations list");
    EXPECT_EQ(promptPart(20001, 1), "Send");
    EXPECT_EQ(promptPart(57636, 0), "Find the specified text");
    // This prompt has no second part, and asking for one gives an empty text.
    EXPECT_EQ(promptPart(57636, 1), "");
    EXPECT_EQ(LoadString(1), "");
    EXPECT_FALSE(hasString(1));
}

// Every text the header names, read from the header itself so that a name added without its
// text fails here. (Two texts with one number do not build: string_table.cpp checks that.)
TEST(StringTable, EveryNamedTextHasATextOfItsOwn) {
    const std::string header = readFileBytes(BREVOLIN_STRING_IDS_HEADER);
    ASSERT_FALSE(header.empty());
    // Only a declaration written in exactly this form is found; one laid out otherwise goes
    // unchecked.
    const std::regex named(R"(inline constexpr UINT (\w+) = (\d+);)");
    std::map<unsigned long, std::string> names;
    for (auto it = std::sregex_iterator(header.begin(), header.end(), named);
         it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1];
        const unsigned long id = std::stoul((*it)[2]);
        EXPECT_TRUE(hasString(static_cast<UINT>(id))) << name << " = " << id;
        EXPECT_FALSE(LoadString(static_cast<UINT>(id)).empty()) << name << " = " << id;
        // emplace does not overwrite: for a number already taken, fresh is false and other points
        // to the earlier name.
        const auto [other, fresh] = names.emplace(id, name);
        EXPECT_TRUE(fresh) << name << " and " << other->second << " share " << id;
    }
    // Guards the loop itself: a pattern that matched nothing would otherwise pass.
    EXPECT_GT(names.size(), 100u);
    EXPECT_EQ(names.at(IDS_SEND_ABORTED), "IDS_SEND_ABORTED");
}

TEST(StringTable, FormatHandlesLongTextsAndEscapes) {
    EXPECT_EQ(formatString(LoadString(IDS_ENCLOSING_MISSING).c_str(), 4, ""),
              "Enclosing '%>' missing, at position 4. ");
    const std::string longName(5000, 'x');
    // 5000 letters and the "!" make 5001, so no fixed buffer cuts the text.
    EXPECT_EQ(formatString("%s!", longName.c_str()).size(), 5001u);
}

TEST(MessageBox, RecorderCapturesBoxesFromAnyThread) {
    MessageBoxRecorder boxes(IDNO);
    EXPECT_EQ(messageBoxById(IDS_SEND_ABORTED), IDNO);
    // Joined before the boxes are read, so the worker's box is second and complete.
    std::thread([] { MessageBox("from worker", MB_YESNO); }).join();
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, "Send aborted at user request");
    EXPECT_EQ(boxes.boxes()[0].caption, "Brevolin");
    EXPECT_EQ(boxes.boxes()[1].type, MB_YESNO);
}

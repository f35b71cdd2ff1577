// The check before a send: which recipients are no address, and what the report says about the
// records and the templates.
#include "core/mailing/send_check.h"

#include "core/records/record_list.h"
#include "tests/support/test_env.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(SendCheck, WhatCountsAsAnAddress) {
    struct Case {
        const char* recipients;
        const char* problem; // nullptr: an address to send to
    };
    const Case cases[] = {
        {"ann@x.test", nullptr},
        {"  ann@x.test ", nullptr},          // blanks around it are no part of it
        {"ann@x.test, bob@x.test", nullptr}, // several, cut at commas
        {"ann@x.test,,bob@x.test,", nullptr},
        {"", "no address"},
        {"   ", "no address"},
        {" , ", "no address"},
        {"ann.mailbox", "no @ in the address"},
        {"@x.test", "no @ in the address"},
        {"ann@", "no @ in the address"},
        {"ann@x.test, bob", "no @ in the address"},
        {"c y@x.test", "blanks inside the address"}, // would go to cy@x.test
        {"ann@x.test bob@x.test", "blanks inside the address"},
        {"ann\t@x.test", "blanks inside the address"},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> problem = addressProblem(c.recipients);
        if (c.problem)
            EXPECT_EQ(problem, std::optional<std::string>(c.problem)) << c.recipients;
        else
            EXPECT_FALSE(problem) << c.recipients << ": " << *problem;
    }
}

class SendCheckTest : public ::testing::Test {
protected:
    SendCheck check(const std::vector<CRecordItem>& items, std::string body = "Hi",
                    std::string subject = "") {
        RecordList list;
        list.setLoadBuffer(items);
        list.TransferLoadedRecords();
        MergeSettings settings{
            std::move(subject),      std::move(body), "mail", ";", {"Name", "mail"}, 60,
            dir.path().toStdString()};
        return checkSend(settings, list);
    }

    ScopedConfigDir config;
    MessageBoxRecorder boxes; // the check shows nothing
    QTemporaryDir dir;
};

TEST_F(SendCheckTest, RecordsWithoutAValidAddressAreListedWithTheirNumberAndReason) {
    const SendCheck c = check({{"Ann;ann@x.test", 1, 0},
                               {"Bob;", 1, 0},
                               {"Cy;c y@x.test", 1, 0},
                               {"Dee;dee", 0, 0}, // inactive: not sent, not checked
                               {"", 1, 0},        // empty: never sent
                               {"Eve;eve", 1, 0}});
    EXPECT_EQ(c.active, 4);
    EXPECT_EQ(c.sendable, 1);
    ASSERT_EQ(c.invalidRecords.size(), 3u);
    EXPECT_EQ(c.invalidRecords[1].index, 2);
    EXPECT_EQ(c.invalidRecords[1].recipients, "c y@x.test");
    EXPECT_FALSE(c.ok());
    EXPECT_EQ(formatInvalidRecords(c, 2), "3 of the 4 active records have no valid address:\n"
                                          "  record 2: '' (no address)\n"
                                          "  record 3: 'c y@x.test' (blanks inside the address)\n"
                                          "  ... and 1 more\n");
    EXPECT_EQ(formatInvalidRecords(c, 0).find("... and"), std::string::npos);
    EXPECT_NE(formatInvalidRecords(c, 0).find("  record 6: 'eve' (no @ in the address)\n"),
              std::string::npos);
    EXPECT_NE(formatInvalidRecords(c, 0, 0).find("  record 5: 'eve' (no @ in the address)\n"),
              std::string::npos);
    EXPECT_TRUE(check({{"Ann;ann@x.test", 1, 0}}).ok());
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(SendCheckTest, TemplateErrorsAndUnreadableFileInsertsAreReportedOnceWithTheirPlace) {
    ASSERT_TRUE(WriteFileBytes(dir.filePath("sig.txt").toStdString(), "-- Ann"));
    // The relative name is read from the mailing's folder; the missing one is named once, though
    // a merge meets it for each record, and whatever its condition.
    const SendCheck c = check({{"Ann;ann@x.test", 1, 0}, {"Bob;bob@x.test", 1, 0}},
                              "<%FILE sig.txt %><%IF Name = \"x\" FILE \"gone.txt\" %>",
                              "Hi <%IF Nam = \"x\" TEXT \"y\" %>");
    ASSERT_EQ(c.templateIssues.size(), 2u);
    ASSERT_EQ(c.unreadableFiles().size(), 1u);
    EXPECT_EQ(formatTemplateIssues(c.unreadableFiles()),
              "Body: The file of the insert at position 39 cannot be read: '" +
                  dir.filePath("gone.txt").toStdString() + "' (No such file or directory).\n");
    EXPECT_EQ(formatTemplateIssues({c.templateIssues[1]}),
              "Subject: Wrong field name, at position 8 (Nam).\n");
    EXPECT_TRUE(c.invalidRecords.empty());

    // A template that does not validate gives its first fault, and nothing is merged.
    const SendCheck bad =
        check({{"Ann;ann@x.test", 1, 0}}, "Hi <%FIELD_Nome%> <%FILE gone %>", "<%PRE%>");
    EXPECT_EQ(formatTemplateIssues(bad.templateIssues),
              "Body: Wrong field name, at position 5 (Nome).\n"
              "Subject: Token error at position 2. \n");
    EXPECT_TRUE(bad.unreadableFiles().empty());
    EXPECT_TRUE(boxes.texts().empty());
}

} // namespace

// The Find/Replace sheet over a host that records what it is asked to show.
#include "tests/records/record_test_util.h"
#include "tests/support/test_env.h"
#include "ui/frame/find_replace_sheet.h"
#include "ui/res/dialog_builder.h"
#include "ui/res/dialog_units.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Plays the mailing window without any views: the texts are its own members, and what the sheet
// asks it to show, apply or report is kept for the test to read.
struct FakeHost : IFindReplaceHost {
    std::string subject = "Hello Ann";
    std::string body = "Dear Ann";
    RecordList records;
    std::vector<std::string> fields = {"name", "mail"};
    // The user's place in the mailing. showMatch leaves it alone, so a test moves it by hand.
    FindPosition position;
    // Empty until the first match is shown; a test resets it to act as a user who has moved away
    // from the match.
    std::optional<FindMatch> shown;
    std::vector<QString> status;
    std::vector<ReplaceAllResult> applied;

    FindTexts texts() override { return {&subject, &body, &records, &fields}; }
    FindPosition currentPosition() override { return position; }
    // The sheet's answer to whether its last match is still the current one, which decides where a
    // search starts and whether Replace may replace.
    bool isShown(const FindMatch& match) override { return shown && *shown == match; }
    void showMatch(const FindMatch& match) override { shown = match; }
    void applyChanges(const ReplaceAllResult& changed) override { applied.push_back(changed); }
    void showStatus(const QString& text) override { status.push_back(text); }
};

class FindReplaceSheetTest : public ::testing::Test {
protected:
    // The raw pointer is taken before the host is moved into the sheet. The sheet owns it from
    // then on, so host is valid only as long as the sheet lives.
    void SetUp() override {
        auto h = std::make_unique<FakeHost>();
        host = h.get();
        Fill(host->records, {{"Ann;ann@x", 0, 1}, {"Bob;bob@x", 1, 0}});
        sheet = std::make_unique<FindReplaceSheet>(std::move(h), nullptr);
    }
    // Asked for anew on each use, because setReplaceFirst brings another page to the front.
    FindReplacePage* page() { return sheet->currentPage(); }
    // Sets all three controls, so a call without scope or matchCase puts those back to "All" and
    // off instead of keeping an earlier choice.
    void type(const QString& what, const QString& scope = "All", bool matchCase = false) {
        page()->setFindWhat(what);
        page()->setScopeText(scope);
        page()->setMatchCase(matchCase);
    }
    void click(int id) { QTest::mouseClick(dlgControl<QPushButton>(page(), id), Qt::LeftButton); }
    // With nothing shown a default match is returned, so a comparison fails instead of reading an
    // empty optional.
    FindMatch shown() { return host->shown.value_or(FindMatch{}); }

    ScopedConfigDir config;
    MessageBoxRecorder boxes;
    FakeHost* host = nullptr;
    // Declared last and therefore destroyed first, while the configuration folder and the message
    // box recorder still exist.
    std::unique_ptr<FindReplaceSheet> sheet;
};

TEST_F(FindReplaceSheetTest, PagesFollowTheirTemplatesAndTheCommandsOrder) {
    EXPECT_EQ(sheet->windowTitle(), "Find/Replace");
    EXPECT_EQ(sheet->tabs()->tabText(0), "Find");
    EXPECT_EQ(sheet->tabs()->tabText(1), "Replace");
    // Turns template units into pixels with the page's font, so the expected geometry holds for
    // whichever font the test machine uses.
    const DialogUnits du(page()->font());
    EXPECT_EQ(dlgControl<QLineEdit>(page(), IDC_FIND_WHAT)->geometry(), du.rect(51, 19, 98, 12));
    EXPECT_EQ(dlgControl<QPushButton>(page(), IDOK)->text(), "Find Next");
    EXPECT_TRUE(dlgControl<QPushButton>(page(), IDOK)->isDefault());
    EXPECT_EQ(dlgControl<QPushButton>(page(), IDCANCEL)->text(), "Close");
    EXPECT_EQ(dlgControl<QCheckBox>(page(), IDC_MATCH_CASE)->text(), "Match Case");
    auto* scope = dlgControl<QComboBox>(page(), IDC_FIND_SCOPE);
    QStringList entries;
    for (int i = 0; i < scope->count(); ++i)
        entries << scope->itemText(i);
    // The scopes are listed alphabetically, not in the order in which a search visits them.
    EXPECT_EQ(entries, (QStringList{"All", "Data Fields", "Message", "Records", "Subject"}));
    EXPECT_EQ(scope->currentText(), "All");
    // The Find page has no Replace button, and dlgControl gives null for an id it does not find.
    EXPECT_EQ(dlgControl<QPushButton>(page(), IDC_REPLACE), nullptr);

    page()->setFindWhat("kept");
    // Turns the same sheet round: the Replace tab comes first, page() returns the other page, and
    // the search text typed before has to go with it.
    sheet->setReplaceFirst(true);
    EXPECT_EQ(sheet->windowTitle(), "Replace/Find");
    EXPECT_EQ(sheet->tabs()->tabText(0), "Replace");
    EXPECT_TRUE(page()->isReplacePage());
    EXPECT_EQ(page()->findWhat(), "kept");
    EXPECT_EQ(dlgControl<QPushButton>(page(), IDC_REPLACE_ALL)->text(), "Replace All");
    EXPECT_EQ(dlgControl<QLineEdit>(page(), IDC_REPLACE_WITH)->geometry(), du.rect(59, 29, 98, 12));
}

TEST_F(FindReplaceSheetTest, FindNextSelectsEachMatchAndWrapsAround) {
    type("ann");
    click(IDOK);
    EXPECT_EQ(shown(), (FindMatch{{FindPart::Subject, 0, 6}, 3}));
    EXPECT_EQ(host->status.back(), "Found in the subject.");
    click(IDOK);
    EXPECT_EQ(shown(), (FindMatch{{FindPart::Message, 0, 5}, 3}));
    click(IDOK);
    EXPECT_EQ(shown(), (FindMatch{{FindPart::Records, 0, 0}, 3}));
    EXPECT_EQ(host->status.back(), "Found in record 1.");
    // The second match of the same record, behind the separator at offset 3.
    click(IDOK);
    EXPECT_EQ(shown(), (FindMatch{{FindPart::Records, 0, 4}, 3}));
    // Neither the second record nor the field names hold "ann", so the search goes back to the
    // subject. A wrap is told in the status text only, without a message box.
    click(IDOK);
    EXPECT_EQ(shown(), (FindMatch{{FindPart::Subject, 0, 6}, 3}));
    EXPECT_EQ(host->status.back(),
              "Reached the end, continued from the beginning. Found in the subject.");
    EXPECT_TRUE(boxes.texts().empty());

    // With Match Case only the capitals match; in the Records scope only the records.
    type("Ann", "Records", true);
    host->shown.reset();
    click(IDOK);
    EXPECT_EQ(shown(), (FindMatch{{FindPart::Records, 0, 0}, 3}));
    // The records hold one capitalised "Ann", so the second press comes round to the same match
    // and reports the wrap.
    click(IDOK);
    EXPECT_EQ(shown(), (FindMatch{{FindPart::Records, 0, 0}, 3}));
    EXPECT_EQ(host->status.back(),
              "Reached the end, continued from the beginning. Found in record 1.");
}

TEST_F(FindReplaceSheetTest, SearchStartsWhereTheUserStands) {
    type("a");
    // "Bob;bob@x" has no "a", so the search passes on to the field "name" and finds it at offset
    // 1. Items count from 0 but the status text counts from 1.
    host->position = {FindPart::Records, 1, 0};
    click(IDOK);
    EXPECT_EQ(shown(), (FindMatch{{FindPart::DataFields, 0, 1}, 1}));
    EXPECT_EQ(host->status.back(), "Found in data field 1.");
    // The user moved away from the match: the search starts where they are now.
    host->shown.reset();
    // With no match shown, the host's position counts again: from the start of "Dear Ann" the
    // first "a" is at offset 2. Otherwise the search would go on behind the last match.
    host->position = {FindPart::Message, 0, 0};
    click(IDOK);
    EXPECT_EQ(shown(), (FindMatch{{FindPart::Message, 0, 2}, 1}));
}

TEST_F(FindReplaceSheetTest, NothingFoundSaysSo) {
    type("zebra");
    click(IDOK);
    // The same sentence goes to a message box and to the status text, and no match is shown.
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Cannot find \"zebra\"."}));
    EXPECT_FALSE(host->shown);
    EXPECT_EQ(host->status.back(), "Cannot find \"zebra\".");
}

TEST_F(FindReplaceSheetTest, ReplaceReplacesTheShownMatchAndFindsTheNext) {
    sheet->setReplaceFirst(true);
    type("ann", "Records");
    dlgControl<QLineEdit>(page(), IDC_REPLACE_WITH)->setText("Eve");
    // The first Replace only finds.
    click(IDC_REPLACE);
    EXPECT_EQ(shown(), (FindMatch{{FindPart::Records, 0, 0}, 3}));
    EXPECT_TRUE(host->applied.empty());
    // The match is still shown, so this press replaces it, hands the host one change report and
    // shows the next match at offset 4.
    click(IDC_REPLACE);
    EXPECT_EQ(host->records.GetRecord(0).m_text, "Eve;ann@x");
    ASSERT_EQ(host->applied.size(), 1u);
    EXPECT_TRUE(host->applied[0].recordsChanged);
    EXPECT_EQ(shown(), (FindMatch{{FindPart::Records, 0, 4}, 3}));
    // Replaces the last "ann" in the records; with none left to go to, the status text says so.
    click(IDC_REPLACE);
    EXPECT_EQ(host->records.GetRecord(0).m_text, "Eve;Eve@x");
    EXPECT_EQ(host->status.back(), "Replaced. No further occurrence.");
    // The record keeps its flags.
    EXPECT_EQ(host->records.GetRecord(0).m_active, 0);
    EXPECT_EQ(host->records.GetRecord(0).m_marked, 1);
}

TEST_F(FindReplaceSheetTest, ReplaceAllReportsTheCount) {
    sheet->setReplaceFirst(true);
    type("ANN", "All", false);
    dlgControl<QLineEdit>(page(), IDC_REPLACE_WITH)->setText("Zoe");
    click(IDC_REPLACE_ALL);
    EXPECT_EQ(host->subject, "Hello Zoe");
    EXPECT_EQ(host->body, "Dear Zoe");
    EXPECT_EQ(Texts(host->records), (std::vector<std::string>{"Zoe;Zoe@x", "Bob;bob@x"}));
    ASSERT_EQ(host->applied.size(), 1u);
    // One in the subject, one in the body and two in the first record. "Zoe" goes in exactly as
    // typed, whatever the capitals of the match.
    EXPECT_EQ(host->applied[0].count, 4);
    EXPECT_TRUE(host->applied[0].subjectChanged && host->applied[0].bodyChanged);
    EXPECT_EQ(host->status.back(), "Replaced 4 occurrences.");

    type("ANN", "All", true);
    click(IDC_REPLACE_ALL);
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Cannot find \"ANN\"."}));
    // A Replace All that finds nothing must not report a change to the host, so the count of
    // reports stays at 1.
    EXPECT_EQ(host->applied.size(), 1u);

    type("name", "Data Fields");
    dlgControl<QLineEdit>(page(), IDC_REPLACE_WITH)->setText("first");
    click(IDC_REPLACE_ALL);
    EXPECT_EQ(host->fields, (std::vector<std::string>{"first", "mail"}));
    // A single replacement is worded in the singular.
    EXPECT_EQ(host->status.back(), "Replaced 1 occurrence.");
}

// Like every dialog: the program's icon, a close box without minimise or maximise box, and a size
// that the user cannot drag.
TEST_F(FindReplaceSheetTest, TheSheetIsAFixedSizeDialogWithTheProgramsIcon) {
    sheet->show();
    // The window is waited for, so that its flags and size are read once it is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    EXPECT_FALSE(sheet->windowIcon().isNull());
    EXPECT_EQ(sheet->windowFlags(), dialogWindowFlags());
    // Equal minimum and maximum sizes are what keep the user from dragging the border.
    EXPECT_EQ(sheet->minimumSize(), sheet->maximumSize());
    EXPECT_GE(sheet->width(), page()->width());
}

TEST_F(FindReplaceSheetTest, CloseHidesTheSheet) {
    sheet->show();
    click(IDCANCEL);
    // The sheet is only hidden and still belongs to the fixture, so it can be asked for its state
    // after closing.
    EXPECT_FALSE(sheet->isVisible());
}

} // namespace

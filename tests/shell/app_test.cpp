// Start-up and shut-down of the application object.
#include "tests/shell/shell_test_support.h"

#include "core/platform/profile.h"
#include "core/platform/profile_table.h"
#include "ui/res/resource_ids.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;

// Each pass makes two starts: the first meets the prepared value, the second meets the 1234
// written while the program was stopped. Both have to end with 30000 in the profile, so a start
// that only fills in a missing or unreadable entry would fail here.
TEST_F(ShellTest, MailMutexTimeoutIs30000AfterEveryStart) {
    // Whatever a user or an earlier run left in the entry, including nonsense and nothing.
    const char* const before[] = {nullptr, "0", "5000", "-1", "abc", "30000", "99999999999", ""};
    // The null case has to come first. Each pass leaves an entry behind, so only before the first
    // write can the entry still be missing.
    for (const char* value : before) {
        SCOPED_TRACE(value ? value : "(no entry)");
        if (value) {
            EXPECT_TRUE(WriteProfileString("MailMutex", "Timeout", value));
        }
        Start();
        // Reading text with the default "missing" tells an absent entry from a written one and
        // compares the exact characters.
        EXPECT_EQ(GetProfileString("MailMutex", "Timeout", "missing"), "30000");
        Stop();
        // And again at the next start, after the send worker or the user changed it.
        EXPECT_TRUE(WriteProfileInt("MailMutex", "Timeout", 1234));
        Start();
        EXPECT_EQ(GetProfileInt("MailMutex", "Timeout", 0), 30000);
        Stop();
    }
}

TEST_F(ShellTest, CommandLineMakesNewMailingOrOpensTheNamedFile) {
    struct Case {
        QStringList args;
        int newCount;
        QStringList opened;
    };
    // Without arguments one new mailing is made. Otherwise the first file name is opened and a
    // second one is ignored. An argument with a leading dash is passed over, except after "--",
    // where "-odd name.bvl" counts as a name.
    const Case cases[] = {
        {{}, 1, {}},
        {{"/home/ann/letters.bvl"}, 0, {"/home/ann/letters.bvl"}},
        {{"first.bvl", "second.bvl"}, 0, {"first.bvl"}},
        {{"-reverse", "a.bvl"}, 0, {"a.bvl"}},
        {{"--", "-odd name.bvl"}, 0, {"-odd name.bvl"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        Start(c.args);
        // These are absolute counts: the first row ends with 1 and the second expects 0, so the
        // counters have to begin at zero for each case.
        EXPECT_EQ(docs->newCount, c.newCount);
        EXPECT_EQ(docs->opened, c.opened);
        Stop();
    }
}

TEST_F(ShellTest, StartEndsWhenTheCommandLineCannotBeCarriedOut) {
    for (bool open : {false, true}) {
        // Make and Init are called apart so that the failing result can be set once docs exists
        // and before the start-up asks for it.
        Make(open ? QStringList{"missing.bvl"} : QStringList{});
        (open ? docs->openResult : docs->newResult) = false;
        EXPECT_FALSE(Init());
        EXPECT_EQ(app->mailMutex(), nullptr);
        Stop();
    }
}

TEST_F(ShellTest, MainWindowOpensMaximisedAndTheMutexLivesUntilExit) {
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(AfxGetApp(), app.get());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(frame->windowTitle(), "Brevolin");
    EXPECT_FALSE(frame->windowIcon().isNull());
    EXPECT_TRUE(frame->acceptDrops());
    ASSERT_NE(app->mailMutex(), nullptr);
    EXPECT_TRUE(boxes.texts().empty());

    // ExitInstance is called directly instead of Stop, so that the application object is still
    // there to be asked for its mutex.
    app->ExitInstance();
    EXPECT_EQ(app->mailMutex(), nullptr);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

TEST_F(ShellTest, MutexThatCannotBeCreatedShowsMessage10003AndEndsStart) {
    // The mutex's lock file cannot be made where a folder of that name stands.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(config.path() + "/MailMutex.lock")));
    Make();
    EXPECT_FALSE(Init());
    // ElementsAre accepts exactly one box with this text, so a second message about the failed
    // start would fail the test.
    EXPECT_THAT(boxes.texts(), ElementsAre("Could not initialize the mail mutex."));
    EXPECT_EQ(app->mailMutex(), nullptr);
}

TEST_F(ShellTest, RecentFileListKeepsFourNewestFirstInTheProfile) {
    Start();
    // Six names go in, with c twice. After the first five the list is e, d, c, b, since a has
    // dropped out; adding c again moves it to the front, which gives c, e, d, b.
    for (const char* name :
         {"/m/a.bvl", "/m/b.bvl", "/m/c.bvl", "/m/d.bvl", "/m/e.bvl", "/m/c.bvl"})
        app->AddToRecentFileList(name);
    // The default "-" keeps a missing entry apart from one that is present but empty, as File4 is
    // at the end.
    auto entry = [](const char* e) { return GetProfileString("Recent File List", e, "-"); };
    EXPECT_EQ(entry("File1"), "/m/c.bvl");
    EXPECT_EQ(entry("File2"), "/m/e.bvl");
    EXPECT_EQ(entry("File3"), "/m/d.bvl");
    EXPECT_EQ(entry("File4"), "/m/b.bvl");

    // The next start reads the list back into the File menu.
    Stop();
    CMainFrame* frame = Start();
    QMenu* file = frame->popup(128, 0);
    emit file->aboutToShow();
    QStringList shown;
    for (QAction* a : file->actions())
        if (a->data().toUInt() >= ID_FILE_MRU_FILE1 && a->data().toUInt() <= ID_FILE_MRU_LAST) {
            EXPECT_TRUE(a->isEnabled());
            shown.append(a->text());
        }
    EXPECT_EQ(shown, QStringList({"&1 /m/c.bvl", "&2 /m/e.bvl", "&3 /m/d.bvl", "&4 /m/b.bvl"}));

    // A file that no longer opens leaves the list.
    docs->openResult = false;
    // The offset 1 picks the second entry, /m/e.bvl. Once it is removed the later ones move up: c,
    // d, b, and File4 is left empty.
    EXPECT_TRUE(frame->executeCommand(ID_FILE_MRU_FILE1 + 1));
    EXPECT_EQ(docs->opened, QStringList({"/m/e.bvl"}));
    EXPECT_EQ(entry("File2"), "/m/d.bvl");
    EXPECT_EQ(entry("File4"), "");
}

TEST_F(ShellTest, EmptyRecentFileListShowsOneDisabledPlaceholder) {
    CMainFrame* frame = Start();
    for (UINT menu : {128u, 129u}) {
        QMenu* file = frame->popup(menu, 0);
        emit file->aboutToShow();
        int entries = 0;
        for (QAction* a : file->actions())
            if (a->data().toUInt() >= ID_FILE_MRU_FILE1 && a->data().toUInt() <= ID_FILE_MRU_LAST) {
                ++entries;
                EXPECT_EQ(a->text(), "Recent File");
                EXPECT_FALSE(a->isEnabled());
            }
        EXPECT_EQ(entries, 1) << menu;
    }
}

TEST_F(ShellTest, ExitClosesTheMainWindowUnlessAMailingKeepsIt) {
    CMainFrame* frame = Start();
    docs->saveAllResult = false;
    // The command counts as handled in both cases, so its result does not tell whether the program
    // ended; only the window's visibility does.
    EXPECT_TRUE(frame->executeCommand(ID_APP_EXIT));
    EXPECT_TRUE(frame->isVisible());
    docs->saveAllResult = true;
    EXPECT_TRUE(frame->executeCommand(ID_APP_EXIT));
    EXPECT_FALSE(frame->isVisible());
}

} // namespace

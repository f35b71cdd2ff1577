// Finding and loading the socket library, and the two messages when that fails.
#include "core/platform/profile.h"
#include "core/platform/tooltips.h"
#include "tests/smtp/scripted_peer.h"
#include "tests/smtp/smtp_fixture.h"

#include <QTemporaryDir>

#include <unistd.h>

namespace {

using LibraryLoading = SmtpTest;

const std::string kFirst = kSocketLibraryNames[0];
const std::string kSecond = kSocketLibraryNames[1];

// Each row fills a library folder and sends one mail to its own peer; an empty message means
// success, so that one field decides the expected return value, boxes and connection.
TEST_F(LibraryLoading, NamesAreTriedInOrderAndFailuresShowTheirMessage) {
    const std::string notALibrary = m_config.path() + "/not-a-library.so";
    ASSERT_TRUE(WriteFileBytes(notALibrary, "this is text\n"));
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        std::string message; // empty: the message is sent
    };
    // A file that does not load lets the search go on to the second name, but one that loads and
    // lacks an entry point ends it: in "the first name wins" a complete library waits under
    // kSecond and the send still fails.
    const Case cases[] = {
        {"no library",
         {},
         "Couldn't load either 'GWINSOCK.DLL' or 'GENSOCK.DLL'\nInstall one of these in your "
         "path."},
        {"a file that does not load",
         {{kFirst, notALibrary}},
         "Couldn't load either 'GWINSOCK.DLL' or 'GENSOCK.DLL'\nInstall one of these in your "
         "path."},
        {"first missing entry point in lookup order",
         {{kFirst, STUB_NO_CLOSE_PATH}},
         "couldn't getprocaddress for gensock_close"},
        {"missing flush",
         {{kSecond, STUB_NO_FLUSH_PATH}},
         "couldn't getprocaddress for gensock_put_data_flush"},
        {"the first name wins",
         {{kFirst, STUB_NO_FLUSH_PATH}, {kSecond, REAL_GENSOCK_PATH}},
         "couldn't getprocaddress for gensock_put_data_flush"},
        {"the second name when the first is absent", {{kSecond, REAL_GENSOCK_PATH}}, ""},
        {"the second name when the first does not load",
         {{kFirst, notALibrary}, {kSecond, REAL_GENSOCK_PATH}},
         ""},
        {"the first name", {{kFirst, REAL_GENSOCK_PATH}, {kSecond, STUB_NO_CLOSE_PATH}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The boxes add up over the rows, and the exact comparison below must see this row's
        // message alone.
        m_boxes.clear();
        UseLibraryFolder(c.files);
        CScriptedPeer peer;
        UseServer(peer.address());
        EXPECT_EQ(SendMail("ann@example.test", "s", "b\r\n"), c.message.empty() ? 1 : 0);
        peer.Finish();
        if (c.message.empty()) {
            EXPECT_TRUE(m_boxes.texts().empty());
            EXPECT_TRUE(peer.connected());
        } else {
            EXPECT_EQ(m_boxes.texts(), std::vector<std::string>{c.message});
            // Nothing was sent: there was not even a connection.
            EXPECT_FALSE(peer.connected());
        }
    }
}

// Each attempt opens the library again; the file found last time is tried first, and when it is
// gone the names are searched again in order.
TEST_F(LibraryLoading, AFileThatWentAwayIsLookedForAgain) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString();
    setSocketLibraryDir(path);
    const std::string second = path + "/" + kSecond;
    // Only the second name exists at first, so round 0 has to get past the absent first name.
    ASSERT_EQ(::symlink(REAL_GENSOCK_PATH, second.c_str()), 0);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        CScriptedPeer peer;
        UseServer(peer.address());
        EXPECT_EQ(SendMail("ann@example.test", "s", "b\r\n"), 1);
        peer.Finish();
        // The links change places between the rounds: the path that worked in round 0 is gone, and
        // round 1 can succeed only by finding kFirst.
        if (round == 0) {
            ASSERT_EQ(::unlink(second.c_str()), 0);
            ASSERT_EQ(::symlink(REAL_GENSOCK_PATH, (path + "/" + kFirst).c_str()), 0);
        }
    }
    EXPECT_TRUE(m_boxes.texts().empty());
    setSocketLibraryDir("");
}

// The stored setting is 0, so every time it is applied the sink gets false; two failed sends with
// one message each must give exactly {false, false}. No peer is needed, as both fail while loading
// the library.
TEST_F(LibraryLoading, ToolTipSettingIsReappliedAfterEachMessage) {
    std::vector<bool> applied;
    setToolTipSink([&](bool active) { applied.push_back(active); });
    ASSERT_TRUE(WriteProfileInt("Custom", "IsToolTipsActive", 0));

    UseLibraryFolder({});
    EXPECT_EQ(SendMail("ann@example.test", "s", "b"), 0);
    UseLibraryFolder({{kSecond, STUB_NO_FLUSH_PATH}});
    EXPECT_EQ(SendMail("ann@example.test", "s", "b"), 0);
    // The sink holds a reference to the local vector and must be gone before the test returns.
    setToolTipSink({});

    EXPECT_EQ(m_boxes.texts().size(), 2u);
    EXPECT_EQ(applied, (std::vector<bool>{false, false}));
}

TEST_F(LibraryLoading, SearchFolderComesFromTheSetterOrTheEnvironment) {
    // A folder from the setter hides the variable, as the second check shows, so an earlier one is
    // cleared first.
    setSocketLibraryDir("");
    ::setenv("BREVOLIN_GENSOCK_DIR", "/folder/from/environment", 1);
    EXPECT_EQ(socketLibraryDir(), "/folder/from/environment");
    setSocketLibraryDir("/folder/from/setter");
    EXPECT_EQ(socketLibraryDir(), "/folder/from/setter");
    setSocketLibraryDir("");
    ::unsetenv("BREVOLIN_GENSOCK_DIR");
    EXPECT_EQ(socketLibraryDir(), "");

    // The usual first place is the folder of the running program.
    char self[4096] = {};
    // readlink writes no terminating NUL; the zeroed buffer and the byte held back supply it.
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string exe = self;
    // Cuts at the last slash: /a/b/tests gives /a/b.
    EXPECT_EQ(programDir(), exe.substr(0, exe.rfind('/')));
}

} // namespace

// What the program trusts and writes: the configuration folder's owner and mode, files replaced
// whole, text from data made visible, and passwords kept out of core dumps.
#include "core/platform/config_trust.h"
#include "core/platform/file_replace.h"
#include "core/platform/profile.h"
#include "core/platform/registry.h"
#include "core/platform/secret_memory.h"
#include "core/platform/visible_text.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Any id but the tester's own would do: the test that uses it runs only as root, and root's id is
// 0.
constexpr uid_t kOtherUser = 65534; // nobody
constexpr gid_t kOtherGroup = 65534;

// The position find returns is compared with npos and not taken as a truth value, since a match at
// the very start gives 0.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// stat follows links, so a link gives its target's mode. The mask 07777 drops the file type bits:
// a plain file with st_mode 0100640 comes back as 0640 and can be compared with what chmod was
// given.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Hidden names are listed too, so a temporary file with a leading dot would show up here. QDir
// sorts by name unless told otherwise, which lets the tests compare the whole list with a fixed
// one.
std::vector<std::string> folderEntries(const std::string& dir) {
    std::vector<std::string> names;
    for (const QString& name :
         QDir(QString::fromStdString(dir))
             .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        names.push_back(name.toStdString());
    return names;
}

} // namespace

TEST(ConfigTrust, AFolderOrSettingsFileOthersCanChangeIsRefusedWithTheChmodThatMendsIt) {
    ScopedConfigDir config;
    // The mode is set outright, so the umask has no say in whether the folder starts out accepted.
    ASSERT_EQ(::chmod(config.path().c_str(), 0700), 0);
    EXPECT_TRUE(checkConfigTrust().ok()); // no settings file yet
    ASSERT_TRUE(WriteFileBytes(registryPath(), "[General]\n"));
    ASSERT_TRUE(WriteFileBytes(profilePath(), "[General]\n"));
    ASSERT_EQ(::chmod(registryPath().c_str(), 0600), 0);
    // 0644 lets everybody read the profile and still passes: write bits are what the check
    // refuses, not read bits.
    ASSERT_EQ(::chmod(profilePath().c_str(), 0644), 0);
    EXPECT_TRUE(checkConfigTrust().ok());

    struct Case {
        std::string path;
        mode_t mode;
        const char* names;
    };
    // 0702, 0602 and 0646 give others the write bit and the group none, so that bit alone (0002)
    // has to be enough for a refusal. 0777 and 0666 add the group's write bit.
    const Case cases[] = {
        {config.path(), 0777, "configuration folder"},
        {config.path(), 0702, "configuration folder"},
        {registryPath(), 0666, "settings file"},
        {registryPath(), 0602, "settings file"},
        {profilePath(), 0646, "settings file"},
    };
    for (const Case& c : cases) {
        // The mode found is put back before anything is asserted. Each case therefore starts from
        // a folder that passes, and its refusal can come from this one path only.
        const mode_t before = modeOf(c.path);
        ASSERT_EQ(::chmod(c.path.c_str(), c.mode), 0);
        const Status trusted = checkConfigTrust();
        ::chmod(c.path.c_str(), before);
        // A failure prints the mode in decimal: 0702 appears as 450.
        ASSERT_FALSE(trusted.ok()) << c.path << " " << c.mode;
        // The kind of file and its path must stand side by side in the message, so naming the
        // folder when a settings file is at fault does not pass.
        EXPECT_TRUE(contains(trusted.error(), std::string(c.names) + " " + c.path))
            << trusted.error();
        EXPECT_TRUE(contains(trusted.error(), "Nothing was sent")) << trusted.error();
        EXPECT_TRUE(contains(trusted.error(), "chmod go-w " + c.path)) << trusted.error();
    }
    // With every mode restored the check passes again: it looks at the files anew on each call and
    // keeps no earlier refusal.
    EXPECT_TRUE(checkConfigTrust().ok());
}

TEST(ConfigTrust, AFolderOrFileOfAnotherUserOrOfAForeignGroupIsRefused) {
    // Only root may give a file away with chown, so an ordinary user's run skips the test instead
    // of failing it.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to hand files to another user";
    ScopedConfigDir config;
    ASSERT_EQ(::chmod(config.path().c_str(), 0700), 0);
    ASSERT_TRUE(WriteFileBytes(registryPath(), "[General]\n"));
    ASSERT_EQ(::chmod(registryPath().c_str(), 0600), 0);

    // A planted Registry.ini of another user's, mode 600 or not.
    ASSERT_EQ(::chown(registryPath().c_str(), kOtherUser, static_cast<gid_t>(-1)), 0);
    // The -1 given to chown leaves the group alone and the mode is still 0600, so the owner is the
    // only thing left to refuse.
    Status trusted = checkConfigTrust();
    ASSERT_FALSE(trusted.ok());
    EXPECT_TRUE(
        contains(trusted.error(), "settings file " + registryPath() + " belongs to another user"))
        << trusted.error();
    EXPECT_TRUE(contains(trusted.error(), "chown ")) << trusted.error();
    // Handing the file back must be enough to pass, which shows that the owner alone caused the
    // refusal.
    ASSERT_EQ(::chown(registryPath().c_str(), ::geteuid(), static_cast<gid_t>(-1)), 0);
    EXPECT_TRUE(checkConfigTrust().ok());

    // A link to a file of another user's is that file.
    const std::string planted = config.path() + "/planted.ini";
    ASSERT_TRUE(WriteFileBytes(planted, "[General]\n"));
    ASSERT_EQ(::chown(planted.c_str(), kOtherUser, static_cast<gid_t>(-1)), 0);
    // symlink fails when the name is taken, so a profile file has to go first. None being there
    // (ENOENT) is just as good; any other error would spoil the next step.
    ASSERT_EQ(::unlink(profilePath().c_str()) == 0 || errno == ENOENT, true);
    ASSERT_EQ(::symlink(planted.c_str(), profilePath().c_str()), 0);
    // The link itself belongs to root and only its target to the other user, so a check that
    // looked at the link would pass here.
    EXPECT_FALSE(checkConfigTrust().ok());
    ::unlink(profilePath().c_str());

    // Group-writable is fine for a group that holds its owner alone, not for another group.
    ASSERT_EQ(::chmod(config.path().c_str(), 0770), 0);
    // Here the owner stays (-1) and the group changes. Of the mode 0770 it is the group's write
    // bit, 0020, that now lets somebody else in.
    ASSERT_EQ(::chown(config.path().c_str(), static_cast<uid_t>(-1), kOtherGroup), 0);
    trusted = checkConfigTrust();
    ASSERT_FALSE(trusted.ok());
    EXPECT_TRUE(contains(trusted.error(), "configuration folder " + config.path()))
        << trusted.error();
    // The mode is given in octal with its leading 0, in the form chmod takes.
    EXPECT_TRUE(contains(trusted.error(), "mode is 0770")) << trusted.error();
    ASSERT_EQ(::chmod(config.path().c_str(), 0700), 0);
}

// A path of plain characters comes back bare. A blank, a quote or a dollar sign puts the whole
// path in single quotes, inside which a shell expands nothing.
TEST(ConfigTrust, ShellQuotingOfPathsInTheMendingCommand) {
    EXPECT_EQ(shellQuoted("/home/ann/.config/Brevolin"), "/home/ann/.config/Brevolin");
    EXPECT_EQ(shellQuoted("/tmp/my config"), "'/tmp/my config'");
    // A single quote cannot stand inside single quotes, so the quoting is closed, an escaped quote
    // added and the quoting opened again: '/tmp/it' then \' then 's'. The doubled backslash in the
    // source is one in the result.
    EXPECT_EQ(shellQuoted("/tmp/it's"), "'/tmp/it'\\''s'");
    EXPECT_EQ(shellQuoted("/tmp/$(rm -rf x)"), "'/tmp/$(rm -rf x)'");
}

TEST(ReplaceFileContents, ReplacesWholeKeepingTheModeAndFollowingALink) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("out.csv").toStdString();
    ASSERT_TRUE(replaceFileContents(path, "first\n").ok());
    EXPECT_EQ(readFileBytes(path), "first\n");
    // The mode is changed between two writes, so a second write that put a new file in place
    // without carrying the mode over would show.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(replaceFileContents(path, "second\n").ok());
    EXPECT_EQ(readFileBytes(path), "second\n");
    EXPECT_EQ(modeOf(path), 0640u);

    const std::string link = dir.filePath("link.csv").toStdString();
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    // Written through the link, the text must arrive in out.csv, which is read under its own name.
    ASSERT_TRUE(replaceFileContents(link, "third\n").ok());
    EXPECT_EQ(readFileBytes(path), "third\n");
    struct stat st {};
    // lstat describes the link itself. stat would follow it and report a plain file whether or not
    // the link had survived.
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // Exactly these two names: a temporary file left behind by any of the three writes would be a
    // third.
    EXPECT_EQ(folderEntries(dir.path().toStdString()),
              (std::vector<std::string>{"link.csv", "out.csv"}));

    // Both failures below must carry the system's own reason, for a target that is a folder and
    // for a folder that does not exist.
    const Status folder = replaceFileContents(dir.path().toStdString(), "x");
    EXPECT_FALSE(folder.ok());
    EXPECT_TRUE(contains(folder.error(), "Is a directory")) << folder.error();
    const Status missing = replaceFileContents(dir.filePath("no/such/x.csv").toStdString(), "x");
    EXPECT_TRUE(contains(missing.error(), "No such file or directory")) << missing.error();
}

// A write past the size limit (as on a full disk): the old file stays whole, nothing is left
// beside it, and the message gives the system's reason.
TEST(ReplaceFileContents, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("out.csv").toStdString();
    // The old text is longer than the limit of 4096 set below, which is no matter here: the limit
    // is set in the child only, after this file is written.
    const std::string old(10000, 'o');
    ASSERT_TRUE(replaceFileContents(path, old).ok());
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // The size limit holds for a whole process, and an ordinary user cannot raise the hard limit
    // again. A child takes it on, so the other tests keep writing freely.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        // By default this signal ends the process at the first write past the limit. Ignored, it
        // lets the write fail with an error the code can report.
        std::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit, both 4096 bytes: the 100000 bytes written next cannot fit.
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const Status written = replaceFileContents(path, std::string(100000, 'n'));
        const std::string message = written.ok() ? "ok" : written.error();
        // The outcome goes through the pipe because an expectation that failed in the child would
        // not count in the parent. The child then leaves by _exit, which runs no destructors;
        // otherwise its copy of dir would delete the folder the parent is about to check.
        [[maybe_unused]] const ssize_t n = ::write(fds[1], message.data(), message.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string message;
    char buffer[512];
    // read gives 0 only once every write end is closed. The parent closed its own above and the
    // child's closes as it exits; with the parent's still open this loop would wait for ever.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // "File too large" is the system's text for a write past the limit, here between the program's
    // own words and a full stop.
    EXPECT_EQ(message, "Cannot write " + path + ": File too large.");
    EXPECT_EQ(readFileBytes(path), old);
    EXPECT_EQ(folderEntries(dir.path().toStdString()), std::vector<std::string>{"out.csv"});
}

TEST(VisibleText, ControlCharactersFromDataAreShownNotObeyed) {
    struct Case {
        std::string in;
        VisibleBreaks breaks;
        std::string out;
    };
    const Case cases[] = {
        {"ann@x.test", VisibleBreaks::Show, "ann@x.test"},
        {"Zoë <zoë@bücher.test> C:\\path", VisibleBreaks::Show, "Zoë <zoë@bücher.test> C:\\path"},
        {"\x1b]0;owned\x07\x1b[2J", VisibleBreaks::Show, "\\x1B]0;owned\\x07\\x1B[2J"},
        {"a\r\nb\tc\x7f", VisibleBreaks::Show, "a\\x0D\\x0Ab\tc\\x7F"},
        {"a\r\nb\n\tc", VisibleBreaks::Keep, "a\\x0D\nb\n\tc"},
        {std::string("nul\0x", 5), VisibleBreaks::Show, "nul\\x00x"},
        // The C1 controls in UTF-8 (CSI is U+009B), and bytes that are no UTF-8 at all.
        {"\xc2\x9b"
         "31m \xc2\xa0",
         VisibleBreaks::Show, "\\u009B31m \xc2\xa0"},
        {"\x9b"
         "31m \xff \xc3",
         VisibleBreaks::Show, "\\x9B31m \\xFF \\xC3"},
        {"\xed\xa0\x80 \xf0\x9f\x98\x80", VisibleBreaks::Show, "\\xED\\xA0\\x80 \xf0\x9f\x98\x80"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(visibleText(c.in, c.breaks), c.out) << c.in;
    EXPECT_TRUE(isUtf8Text("Zoë \xf0\x9f\x98\x80"));
    // A lead byte whose second byte is missing, as when a text is cut inside a character.
    EXPECT_FALSE(isUtf8Text("\xc3"));
    EXPECT_FALSE(isUtf8Text("\xc0\xaf")); // overlong
}

TEST(SecretMemory, AProcessThatHoldsAPasswordIsNotDumpableAndCopiesAreWiped) {
    keepSecretsOutOfDumps();
    EXPECT_TRUE(secretsKeptOutOfDumps());
    // The text must be too long for the string's built-in buffer. On the heap, its bytes can still
    // be looked at once the string is empty.
    std::string secret = "correct horse battery staple, long enough for the heap";
    // Address and size are noted before the wipe, since size() is 0 afterwards.
    const char* bytes = secret.data();
    const std::size_t size = secret.size();
    wipeSecret(secret);
    EXPECT_TRUE(secret.empty());
    // The buffer is still the string's own (a cleared string keeps its capacity).
    EXPECT_EQ(secret.data(), bytes);
    // Emptying a string need not touch more than its first byte, so all the old bytes being zero
    // shows that the wipe overwrote them.
    EXPECT_EQ(std::string(bytes, size), std::string(size, '\0'));
}

// A file written piece by piece that fails after some pieces, by the maker's own refusal or by
// the device: the result says why, the old file stays, nothing is left beside it, and the maker
// learns of the device's refusal so it stops.
TEST(ReplaceFileStreamed, AFailurePartWayKeepsTheOldFileAndSaysWhy) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("out.txt").toStdString();
    ASSERT_TRUE(replaceFileContents(path, "old\n").ok());
    int pieces = 0;
    // The maker is handed a sink, gives it pieces and returns its own verdict. Three pieces of 1
    // MiB are taken before it refuses, so the old file must survive data already accepted.
    const Status refused = replaceFileStreamed(path, [&](const ByteSink& sink) {
        for (; pieces < 3; ++pieces)
            if (!sink(std::string(1 << 20, 'n')))
                return Status::failure("");
        return Status::failure("The text is too long.");
    });
    EXPECT_EQ(refused.error(), "The text is too long.");
    EXPECT_EQ(readFileBytes(path), "old\n");
    EXPECT_EQ(folderEntries(dir.path().toStdString()), std::vector<std::string>{"out.txt"});

    // The device that is always full, where the system has it.
    if (::access("/dev/full", W_OK) == 0) {
        // The second piece is offered only if the first was taken, and either may be the one
        // refused. A writer that held both bytes back until the end would leave this false.
        bool stopped = false;
        // The maker reports success although a piece was refused. The result must still be the
        // device's error.
        const Status full = replaceFileStreamed("/dev/full", [&](const ByteSink& sink) {
            stopped = !sink("a") || !sink("b");
            return Status::success();
        });
        EXPECT_TRUE(stopped);
        EXPECT_EQ(full.error(), "Cannot write /dev/full: No space left on device.");
    }

    // An empty piece in the middle counts as written and adds nothing. Were it answered with
    // false, the chain would end there and the maker would fail.
    ASSERT_TRUE(replaceFileStreamed(path, [](const ByteSink& sink) {
                    return sink("ab") && sink("") && sink("c") ? Status::success()
                                                               : Status::failure("");
                }).ok());
    EXPECT_EQ(readFileBytes(path), "abc");
}

// Status decoding from a device ID and the printer-authentication query.
#include "devicechecks.h"
#include "filter_test_util.h"
#include "temp_home.h"

#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace filtertest;

namespace {

// Checks how a status is taken out of a device ID, when the status polling ends, and which helper
// the authentication query accepts. base64 builds encoded input from plain records, so the cases
// can state the decoded bytes directly. The polling test swaps the status reader and the sleep for
// functions that record through globals, which it resets first. The authentication test forks a
// helper per case; the query's pause callback waits on that helper's pipe through the shared
// gRepliedFd, so each helper is built before its query and finished after it.
std::string base64(const std::vector<uint8_t>& data)
{
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Only whole groups of three are taken here, which leaves zero, one or two bytes for the
    // padded branches. The 108-byte record below divides evenly and gets no '='.
    for (; i + 2 < data.size(); i += 3) {
        const unsigned v = data[i] << 16 | data[i + 1] << 8 | data[i + 2];
        out += abc[v >> 18];
        out += abc[(v >> 12) & 63];
        out += abc[(v >> 6) & 63];
        out += abc[v & 63];
    }
    // One byte left gives two characters and two '=': 'M' is 0x4D, whose top six bits are 19 ('T')
    // and whose low two bits, shifted up, are 16 ('Q'), hence "TQ==".
    if (i + 1 == data.size()) {
        const unsigned v = data[i] << 16;
        out += std::string{abc[v >> 18], abc[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == data.size()) {
        const unsigned v = data[i] << 16 | data[i + 1] << 8;
        out += std::string{abc[v >> 18], abc[(v >> 12) & 63], abc[(v >> 6) & 63], '='};
    }
    return out;
}

}  // namespace

TEST(Base64Decode, DecodesTheStandardAlphabetAndNeverWritesPastItsBuffer)
{
    // With capacity 4, "TWFuTWFu" must stop after four of its six bytes, in the middle of a group.
    // The ';' row shows that decoding ends at the first character outside the alphabet.
    struct Case {
        const char* text;
        size_t capacity;
        std::string want;
    } cases[] = {
        {"TWFu", 16, "Man"},
        {"TWE=", 16, "Ma"},
        {"TQ==", 16, "M"},
        {"TWFuTWFu", 4, "ManM"},
        {"+/+/", 16, "\xfb\xff\xbf"},
        {"TWFu;rest", 16, "Man"},
        {"", 16, ""},
    };
    for (const Case& c : cases) {
        // The buffer is larger than the largest capacity, 16, so there are always guard bytes of
        // 0xCC behind the part the decoder may use.
        uint8_t buf[20];
        std::memset(buf, 0xCC, sizeof buf);
        const size_t n = Base64Decode(c.text, buf, c.capacity);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), n), c.want) << c.text;
        for (size_t i = c.capacity; i < sizeof buf; ++i)
            ASSERT_EQ(buf[i], 0xCC) << c.text << ": byte " << i << " beyond the buffer";
    }
}

TEST(DecodStatus, ReadsTheRecordAfterStsAndStopsAt112Bytes)
{
    std::vector<uint8_t> record(108, 0);
    // The status is byte 9 of the decoded record; the two records differ there, 190 and 3, so a
    // case cannot pass with the other's value.
    record[9] = 190;
    std::vector<uint8_t> longRecord(300, 7);
    longRecord[9] = 3;
    struct Case {
        const char* what;
        std::string deviceId;
        bool found;
        int status;
    } cases[] = {
        {"a device ID with a status", "MFG:Maker;MDL:M1;STS:" + base64(record) + ";CLS:PRINTER;", true, 190},
        {"the status at the end", "MDL:M1;STS:" + base64(record), true, 190},
        {"a status longer than the record", "STS:" + base64(longRecord) + ";", true, 3},
        {"no status", "MFG:Maker;MDL:M1;", false, 0},
        {"an empty status", "STS:;", true, 0},
    };
    for (const Case& c : cases) {
        uint8_t buf[kStatusRecordSize + 8];
        std::memset(buf, 0xCC, sizeof buf);
        EXPECT_EQ(decodStatus(c.deviceId.c_str(), buf), c.found) << c.what;
        // This also runs for the ID without a status: the buffer was filled with 0xCC, so the
        // expected 0 means the decoder clears the record even when it returns false.
        EXPECT_EQ(buf[9], c.status) << c.what;
        for (size_t i = kStatusRecordSize; i < sizeof buf; ++i)
            ASSERT_EQ(buf[i], 0xCC) << c.what << ": byte " << i << " beyond the record";
    }
}

TEST(ErrorMode, StartsAtStatus186)
{
    for (int s : {0, 1, 185})
        EXPECT_FALSE(isInErrorMode(s)) << s;
    for (int s : {186, 200, 255})
        EXPECT_TRUE(isInErrorMode(s)) << s;
}

namespace {
int gPolls = 0;
int fakeStatus()
{
    static const int sequence[] = {0, 10, 185, 190, 0};
    // The 0 after 190 must stay unread, because 190 is the first value at or above 186.
    return sequence[gPolls++];
}
std::vector<unsigned> gPauses;
void recordPause(unsigned s) { gPauses.push_back(s); }
}  // namespace

TEST(CheckStatusThread, PollsEveryIntervalUntilAnErrorState)
{
    gPolls = 0;
    gPauses.clear();
    StatusWatch watch;
    watch.readStatus = fakeStatus;
    watch.pause = recordPause;
    std::thread t([&] { checkStatusThread(&watch); });
    // The join comes before the checks, so the plain globals are not read while the thread still
    // changes them.
    t.join();
    EXPECT_EQ(gPolls, 4);
    EXPECT_EQ(watch.lastStatus, 190);
    // Four reads have three pauses between them: none follows the read that ends the loop.
    EXPECT_EQ(gPauses, (std::vector<unsigned>{3, 3, 3}));
}

namespace {

// A helper on a Unix socket, in a child process running as `uid`: it answers
// `reply` (nothing when empty), reads the request, and says so on a pipe.
int gRepliedFd = -1;

class AuthHelper {
public:
    AuthHelper(const std::string& path, const std::string& reply, uid_t uid) : path_(path)
    {
        // The first pipe tells the parent that the child is listening, the second that it has
        // dealt with a connection.
        int ready[2], replied[2];
        if (pipe(ready) != 0 || pipe(replied) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            // The user is changed before the socket is made, so the socket and its listener
            // already belong to that user.
            if (uid != 0 && setuid(uid) != 0)
                _exit(2);
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
            if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 1) != 0)
                _exit(2);
            if (write(ready[1], "x", 1) != 1)
                _exit(2);
            const int c = accept(fd, nullptr, nullptr);
            if (!reply.empty() && write(c, reply.data(), reply.size()) < 0)
                _exit(3);
            char buf[512];
            const ssize_t n = read(c, buf, sizeof buf);
            const std::string got(buf, n > 0 ? static_cast<size_t>(n) : 0);
            close(c);
            // Sent after the connection is closed, so whoever waits for this byte finds both the
            // reply and the close already done.
            if (write(replied[1], "x", 1) != 1)
                _exit(3);
            // Exit code 0 only when the request was the device URI.
            _exit(got == "usb://Maker/M1" ? 0 : 1);
        }
        char x;
        if (read(ready[0], &x, 1) != 1)
            pid_ = -1;
        close(ready[0]);
        close(ready[1]);
        // With the parent's copy closed, the child holds the only writing end, so a wait on the
        // pipe also ends when the child dies.
        close(replied[1]);
        gRepliedFd = replied[0];
    }
    // The helper's exit code; a helper that was never asked is ended first.
    int finish(bool expectAsked)
    {
        // A helper nobody connected to still sits in accept, and waitpid would never return
        // without the signal.
        if (!expectAsked)
            kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        close(gRepliedFd);
        gRepliedFd = -1;
        unlink(path_.c_str());
        // Death by signal gives -1, which the caller tells apart from 0, the code for a correct
        // request.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    std::string path_;
    pid_t pid_ = -1;
};

// The pause between reads waits until the helper has had its turn.
std::vector<unsigned> gAuthPauses;
// The byte is polled for but not read, so it stays in the pipe: the first pause waits for the
// helper, and the later ones return at once.
void authPause(unsigned s)
{
    gAuthPauses.push_back(s);
    pollfd p{gRepliedFd, POLLIN, 0};
    poll(&p, 1, 10000);
}

}  // namespace

TEST(PrinterAuth, AsksOnlyAHelperRunningAsRootAndNeedsTheAnswerWord)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root: the helper must run as root and as another user";
    // A folder every user may create a socket in.
    const std::string dir = testsupport::make_temp_dir("filter-auth");
    ASSERT_EQ(chmod(dir.c_str(), 01777), 0);
    setenv("DEVICE_URI", "usb://Maker/M1", 1);
    struct Case {
        const char* what;
        std::string reply;
        uid_t uid;
        bool asked, ok;
    } cases[] = {
        {"a root helper that grants", "GRANTED:ok", 0, true, true},
        {"a root helper that refuses", "DENIED", 0, true, false},
        {"a root helper that closes without an answer", "", 0, true, false},
        {"a helper of another user is not asked", "GRANTED", 65534, false, false},
    };
    for (const Case& c : cases) {
        const std::string path = dir + "/auth.sock";
        AuthHelper helper(path, c.reply, c.uid);
        gAuthPauses.clear();
        LogCapture log;
        EXPECT_EQ(printerAuthAt(path.c_str(), authPause), c.ok) << c.what;
        // Exit code 0 needs the device URI as the request, so this checks what was sent as well as
        // that something was sent.
        EXPECT_EQ(helper.finish(c.asked) == 0, c.asked) << c.what;
        // The refusal message belongs to the wrong user alone; a root helper that answers DENIED
        // must not cause it.
        EXPECT_EQ(log.text().find("Auth refused") != std::string::npos, c.uid != 0) << c.what;
        if (c.reply.empty() && c.asked) {
            EXPECT_EQ(gAuthPauses.size(), 9u) << c.what << ": ten reads";
        }
        for (unsigned p : gAuthPauses)
            EXPECT_EQ(p, 1u);
    }
    LogCapture log;
    EXPECT_FALSE(printerAuthAt((dir + "/nobody.sock").c_str(), authPause));
    EXPECT_NE(log.text().find("connect socket failed "), std::string::npos);
    unsetenv("DEVICE_URI");
    testsupport::remove_tree(dir);
}

// Whole-file replacement: a killed writer, a refused write and a planted
// link leave the old file (or the whole new one) and nothing else; the next
// write removes what a killed writer left, never what a live one holds.
#include "platform/files/replacement_file.h"

#include "platform/system/temporary_files.h"

#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using platform::ReplacementFile;
namespace fs = std::filesystem;

namespace {

std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

void put(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Everything in the directory but the names given.
std::vector<std::string> othersIn(const std::string& dir, std::initializer_list<std::string> known)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (std::find(known.begin(), known.end(), name) == known.end()) out.push_back(name);
    }
    return out;
}

std::string bigText(char fill)
{
    std::string s;
    for (int i = 0; i < 20000; ++i) s += std::string(60, fill) + "\r\n";
    return s;
}

// Writes the text in small pieces and commits; exits 0 when done.
[[noreturn]] void writeInChild(const std::string& target, const std::string& text)
{
    ReplacementFile f(target);
    if (!f.begin()) ::_exit(2);
    for (std::size_t at = 0; at < text.size(); at += 62)
        if (!f.write(std::string_view(text).substr(at, 62))) ::_exit(3);
    ::_exit(f.commit() ? 0 : 4);
}

}  // namespace

TEST(ReplacementFile, WritesWholeAndReplaces)
{
    testsupport::ScratchDir dir("tarvel-replace");
    const std::string target = dir.file("TCASH.DEL");
    put(target, "old\r\n");
    ReplacementFile f(target);
    ASSERT_TRUE(f.begin());
    ASSERT_TRUE(f.write("new\r\n"));
    EXPECT_EQ(contents(target), "old\r\n") << "the old file stays until the commit";
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(contents(target), "new\r\n");
    EXPECT_TRUE(othersIn(dir.path(), {"TCASH.DEL"}).empty());

    ReplacementFile abandoned(target);
    ASSERT_TRUE(abandoned.begin());
    ASSERT_TRUE(abandoned.write("half"));
    abandoned.abandon();
    EXPECT_EQ(contents(target), "new\r\n");
    EXPECT_TRUE(othersIn(dir.path(), {"TCASH.DEL"}).empty());

    ReplacementFile nowhere(dir.file("missing/EXPORT.TXT"));
    EXPECT_FALSE(nowhere.begin());
    EXPECT_EQ(nowhere.error(), ENOENT);
}

TEST(ReplacementFile, PlantedLinkIsReplacedAndItsTargetKept)
{
    testsupport::ScratchDir dir("tarvel-replace");
    testsupport::ScratchDir elsewhere("tarvel-replace-victim");
    const std::string victim = elsewhere.file("precious");
    put(victim, "keep me");
    fs::create_symlink(victim, dir.file("EXPORT.TXT"));
    ReplacementFile f(dir.file("EXPORT.TXT"));
    ASSERT_TRUE(f.begin());
    ASSERT_TRUE(f.write("line\r\n"));
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(contents(victim), "keep me");
    EXPECT_FALSE(fs::is_symlink(dir.file("EXPORT.TXT")));
    EXPECT_EQ(contents(dir.file("EXPORT.TXT")), "line\r\n");
}

TEST(ReplacementFile, RefusedWriteLeavesTheOldFile)
{
    testsupport::ScratchDir dir("tarvel-replace");
    const std::string target = dir.file("EXPORT.TXT");
    put(target, "old\r\n");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        writeInChild(target, bigText('n'));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "the write past the limit is refused";
    EXPECT_EQ(contents(target), "old\r\n");
    EXPECT_TRUE(othersIn(dir.path(), {"EXPORT.TXT"}).empty());
}

TEST(ReplacementFile, KilledWriterLeavesOldOrWholeNew)
{
    testsupport::ScratchDir dir("tarvel-replace");
    const std::string target = dir.file("TCASH.DEL");
    const std::string first = bigText('a');
    put(target, first);
    // How long a whole write takes here: kills fall before, during and after.
    const auto started = std::chrono::steady_clock::now();
    const pid_t timed = ::fork();
    ASSERT_GE(timed, 0);
    if (timed == 0) writeInChild(dir.file("timed"), first);
    int timedStatus = 0;
    ASSERT_EQ(::waitpid(timed, &timedStatus, 0), timed);
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    fs::remove(dir.file("timed"));
    std::mt19937 random(12345);
    std::string previous = first;
    int replaced = 0;
    for (int round = 0; round < 30; ++round) {
        const std::string next = bigText(char('b' + round % 20));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) writeInChild(target, next);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % (whole.count() * 3 / 2 + 1)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const std::string now = contents(target);
        ASSERT_TRUE(now == previous || now == next) << "round " << round << ": " << now.size() << " bytes";
        if (now == next) ++replaced;
        previous = now;
        // A kill between naming the new file and renaming it may leave its
        // temporary name: only such a name, never another file.
        for (const std::string& other : othersIn(dir.path(), {"TCASH.DEL"}))
            EXPECT_TRUE(other.rfind(".TCASH.DEL.", 0) == 0 && other.size() == 39) << "round " << round << ": " << other;
    }
    RecordProperty("replaced", replaced);
    EXPECT_GT(replaced, 0) << "some writers finished";
    // The next write removes what killed writers left.
    ReplacementFile last(target);
    ASSERT_TRUE(last.begin() && last.write(first) && last.commit());
    EXPECT_TRUE(othersIn(dir.path(), {"TCASH.DEL"}).empty());
}

// Another writer of the same file has named its temporary and not yet
// renamed it: a write meanwhile leaves that temporary alone; once that
// writer is gone, the next write removes it.
TEST(ReplacementFile, TheNextWriteTakesNoTemporaryALiveWriterHolds)
{
    testsupport::ScratchDir dir("tarvel-replace");
    const std::string target = dir.file("TCASH.DEL");
    put(target, "old\r\n");
    fs::path held;
    const int other = platform::createBeside(target, held);
    ASSERT_GE(other, 0);

    ReplacementFile f(target);
    ASSERT_TRUE(f.begin() && f.write("new\r\n") && f.commit()) << f.error();
    EXPECT_EQ(contents(target), "new\r\n");
    EXPECT_TRUE(fs::exists(held)) << "the live writer's temporary stays";

    ::close(other);   // that writer is killed
    ReplacementFile g(target);
    ASSERT_TRUE(g.begin() && g.write("next\r\n") && g.commit()) << g.error();
    EXPECT_FALSE(fs::exists(held));
    EXPECT_TRUE(othersIn(dir.path(), {"TCASH.DEL"}).empty());
}

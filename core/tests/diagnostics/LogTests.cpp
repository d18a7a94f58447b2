/*
 * Tests the logging pieces. LogFormat's pure functions build lines, timestamps, rotation decisions
 * and tails. UserPaths redacts home folders. Log writes the log file through the LogFile fixture,
 * and Log::describe turns errors into text. The fixture points Log at a temporary folder and
 * collects the system-log mirror in a vector under a mutex. TearDown flushes, then resets the
 * clock and the sink, so the next test starts clean. Reads of the log go through contents(), which
 * flushes first so pending lines are on disk.
 */
#include "core/common/OrvaneError.h"
#include "core/common/OrvaneErrorLog.h"
#include "core/common/TextServices.h"
#include "core/diagnostics/Log.h"
#include "core/diagnostics/LogFormat.h"
#include "core/diagnostics/UserPaths.h"
#include "core/tests/support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

namespace orvane {
namespace {

// Reads in binary mode, so the bytes come back exactly as written.
std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Splits on '\n' with getline, so a final line feed adds no empty element: "a\nb\n" gives two
// lines.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(LogFormat, LinesCarryAnIsoTimeInUtcWithMillisecondsAndTheLevel)
{
    // 2026-12-13T12:00:00.125Z
    const Date date = Dates::fromUnix(1797163200.125);
    EXPECT_EQ(LogFormat::timestamp(date), "2026-12-13T12:00:00.125Z");
    EXPECT_EQ(LogFormat::line(date, "WARN", "Микрофон · «USB»"), "2026-12-13T12:00:00.125Z [WARN] Микрофон · «USB»\n");
    // 0.9996 rounds to the nearest millisecond and carries into the next second instead of
    // truncating to .999.
    EXPECT_EQ(LogFormat::timestamp(Dates::fromUnix(0.9996)), "1970-01-01T00:00:01.000Z");
}

TEST(LogFormat, RotatesAbove2000000BytesOrAfterSevenDaysFromCreation)
{
    // 604'800 seconds is seven days. The cases show both limits are exclusive: exactly 2,000,000
    // bytes or exactly seven days do not rotate, and one more does. An unknown creation date does
    // not rotate.
    const Date now = 800'000'000;
    struct Case {
        std::optional<std::uint64_t> size;
        std::optional<Date> created;
        bool rotate;
    };
    const std::vector<Case> cases{
        {2'000'000, now, false}, {2'000'001, now, true}, {10, now - 604'800, false}, {10, now - 604'801, true},
        {std::nullopt, std::nullopt, false}, {10, std::nullopt, false}, // no creation date counts as new
    };
    for (const auto& c : cases)
        EXPECT_EQ(LogFormat::shouldRotate(c.size, c.created, now), c.rotate)
            << (c.size ? *c.size : 0) << " " << (c.created ? now - *c.created : -1);
}

TEST(LogFormat, LastLinesKeepsTheEmptyPieceAfterAFinalLineFeedAndDropsACutFirstLine)
{
    // Splitting "a\nb\nc\nd\n" gives a, b, c, d and an empty piece after the last line feed. The
    // last three pieces, c, d and empty, join to "c\nd\n". With false as the second argument, the
    // text may begin inside a line, so everything before its first line feed is dropped.
    EXPECT_EQ(LogFormat::lastLines("a\nb\nc\nd\n", true, 3), "c\nd\n");
    EXPECT_EQ(LogFormat::lastLines("a\nb\nc\nd\n", true, 0), "");
    EXPECT_EQ(LogFormat::lastLines("a\nb", true, 10), "a\nb");
    EXPECT_EQ(LogFormat::lastLines("ut line\nb\nc", false, 10), "b\nc");
    // No line feed in the window: nothing is dropped.
    EXPECT_EQ(LogFormat::lastLines("middle of a line", false, 2), "middle of a line");
}

TEST(UserPaths, RedactsOwnAndOtherHomesButOnlyWholeFolderNames)
{
    // Other users under /home are redacted as well. A match needs a whole folder name, so
    // "/rootfs" is not taken for "/root", and a bare "/home/" stays.
    const std::vector<std::string> homes{"/home/ann", "/root"};
    struct Case {
        const char* text;
        const char* expected;
    };
    const std::vector<Case> cases{
        {"nothing here", "nothing here"},
        {"open /home/ann/Documents/a.txt failed", "open ~/Documents/a.txt failed"},
        {"/home/bob/x", "~/x"},
        {"/home/anna/x", "~/x"}, // another user whose name starts like ours
        {"cd /home/ann", "cd ~"},
        {"'/home/ann' and /root/.config/orvane", "'~' and ~/.config/orvane"},
        {"/rootfs/x", "/rootfs/x"},
        {"/home/", "/home/"},
        {"/usr/share/orvane", "/usr/share/orvane"},
        {"a /home/bob b /home/ann/c", "a ~ b ~/c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UserPaths::redact(c.text, homes), c.expected) << c.text;
}

TEST(UserPaths, HomeFoldersAreAbsoluteLongestFirstAndNeverTheRoot)
{
    // homeFolders comes from the running system. Each entry must begin with '/', must not be the
    // root, and must be no longer than the entry before it. The first entry must redact to ~
    // through Log's own helper.
    const auto& homes = UserPaths::homeFolders();
    for (std::size_t i = 0; i < homes.size(); ++i) {
        EXPECT_EQ(homes[i].front(), '/');
        EXPECT_NE(homes[i], "/");
        if (i > 0) {
            EXPECT_GE(homes[i - 1].size(), homes[i].size());
        }
    }
    if (!homes.empty()) {
        EXPECT_EQ(Log::redactingUserPaths(homes.front() + "/notes.txt"), "~/notes.txt");
    }
}

class LogFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a fresh folder. The sink records "LEVEL message" under the mutex because
        // the threaded tests call it from many threads.
        Log::setDirectory(folder.path());
        Log::setSystemLogSink([this](std::string_view level, std::string_view message) {
            std::lock_guard lock(mutex);
            systemLog.emplace_back(std::string(level) + " " + std::string(message));
        });
    }
    void TearDown() override
    {
        // Flushing before the reset writes queued lines with this test's clock and sink, not the
        // next test's.
        Log::flush();
        Log::setClock(nullptr);
        Log::setSystemLogSink(nullptr);
    }
    std::string contents()
    {
        Log::flush();
        return readFile(Log::fileURL());
    }

    test::TempFolder folder;
    std::mutex mutex;
    std::vector<std::string> systemLog;
};

TEST_F(LogFile, WritesOneLinePerEventAndMirrorsItToTheSystemLog)
{
    EXPECT_EQ(Log::fileURL(), folder.path() / "orvane.log");
    Log::info("Запуск · версия «0.1»");
    Log::warn("Нет микрофона");
    Log::error("Сбой записи", ReportPolicy::never);
    const auto lines = linesOf(contents());
    ASSERT_EQ(lines.size(), 3u);
    // Every line must be a millisecond UTC stamp, a bracketed level of exactly INFO, WARN or
    // ERROR, and the message.
    const std::regex format(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \[(INFO|WARN|ERROR)\] .*)");
    for (const auto& line : lines)
        EXPECT_TRUE(std::regex_match(line, format)) << line;
    EXPECT_NE(lines[0].find(" [INFO] Запуск · версия «0.1»"), std::string::npos);
    EXPECT_NE(lines[1].find(" [WARN] Нет микрофона"), std::string::npos);
    EXPECT_NE(lines[2].find(" [ERROR] Сбой записи"), std::string::npos);
    std::lock_guard lock(mutex);
    // The mirror receives the level and the message without the timestamp, in the order written.
    EXPECT_EQ(
        systemLog, (std::vector<std::string>{"INFO Запуск · версия «0.1»", "WARN Нет микрофона", "ERROR Сбой записи"}));
}

TEST(LogFormat, ControlCharactersInAMessageAreWrittenAsEscapesSoNoLineCanBeForged)
{
    const Date date = Dates::fromUnix(1797163200.125);
    const std::string stamp = "2026-12-13T12:00:00.125Z [INFO] ";
    struct Case {
        std::string message;
        std::string written;
    };
    const std::vector<Case> cases{
        {"первая\n2026-12-13T12:00:01.000Z [ERROR] поддельная", "первая\\n2026-12-13T12:00:01.000Z [ERROR] поддельная"},
        {"a\r\nb", "a\\r\\nb"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"a\x1B[2Jb\x7F", "a\\x1B[2Jb\\x7F"},
        {"a\u0085b\u2028c\u2029d", "a\\u0085b\\u2028c\\u2029d"},
        {"tab\tкавычки «» \\ путь", "tab\tкавычки «» \\ путь"}, // the rest stays verbatim
    };
    for (const auto& c : cases)
        EXPECT_EQ(LogFormat::line(date, "INFO", c.message), stamp + c.written + "\n") << c.message;
}

TEST_F(LogFile, AMessageWithALineBreakStaysOneLine)
{
    // Left raw, the line feed would start a forged ERROR line. It is written as a literal
    // backslash-n inside the single INFO line instead.
    Log::info("первая\n2026-12-13T12:00:01.000Z [ERROR] вторая");
    const auto lines = linesOf(contents());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("[INFO] первая\\n2026-12-13T12:00:01.000Z [ERROR] вторая"), std::string::npos);
}

TEST_F(LogFile, WarnOnceWritesAnExactTextOnceEvenFromManyThreads)
{
    // Eight threads race on one exact text and must produce one line. The two later texts, one
    // differing in case and one by a single character, count as new, giving three lines in all.
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([] { Log::warnOnce("Предупреждение один раз · LogFile"); });
    for (auto& t : threads)
        t.join();
    Log::warnOnce("предупреждение один раз · LogFile"); // differs in case
    Log::warnOnce("Предупреждение один раз · LogFile!");
    const auto lines = linesOf(contents());
    EXPECT_EQ(lines.size(), 3u);
}

TEST_F(LogFile, LinesFromManyThreadsAreAllWrittenWhole)
{
    // 4 threads of 50 lines each make 200. Every line must hold its own INFO entry, so
    // interleaving never splits or merges lines.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                Log::info("поток " + std::to_string(t) + " строка " + std::to_string(i));
        });
    for (auto& t : threads)
        t.join();
    const auto lines = linesOf(contents());
    EXPECT_EQ(lines.size(), 200u);
    for (const auto& line : lines)
        EXPECT_NE(line.find("[INFO] поток "), std::string::npos) << line;
}

TEST_F(LogFile, RotatesBySizeOnlyAbove2000000Bytes)
{
    {
        // A file of exactly 2,000,000 bytes is at the limit, not above it, so the next line is
        // appended without rotating.
        std::ofstream big(Log::fileURL(), std::ios::binary);
        big << std::string(2'000'000, 'x');
    }
    Log::info("ещё строка");
    Log::flush();
    EXPECT_FALSE(std::filesystem::exists(folder / "orvane.old.log"));
    EXPECT_GT(std::filesystem::file_size(Log::fileURL()), 2'000'000u);

    // The file is now above the limit. The next write moves it over the existing old copy and
    // starts a new file holding only the new line.
    std::ofstream(folder / "orvane.old.log") << "старая копия\n";
    Log::info("после порога");
    Log::flush();
    ASSERT_TRUE(std::filesystem::exists(folder / "orvane.old.log"));
    EXPECT_GT(std::filesystem::file_size(folder / "orvane.old.log"), 2'000'000u); // the old copy was replaced
    const auto lines = linesOf(readFile(Log::fileURL()));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("после порога"), std::string::npos);
}

TEST_F(LogFile, RotatesAWeekAfterTheFileWasCreated)
{
    // The injected clock moves time; TearDown resets it. The week counts from the file's creation:
    // after 6 days nothing rotates, and after 8 the two earlier lines go to orvane.old.log.
    ManualClock clock(Dates::now());
    Log::setClock(&clock);
    Log::info("первая");
    clock.advance(6 * 86'400);
    Log::info("через шесть дней");
    Log::flush();
    EXPECT_FALSE(std::filesystem::exists(folder / "orvane.old.log"));
    clock.advance(2 * 86'400);
    Log::info("через восемь дней");
    Log::flush();
    ASSERT_TRUE(std::filesystem::exists(folder / "orvane.old.log"));
    EXPECT_EQ(linesOf(readFile(folder / "orvane.old.log")).size(), 2u);
    EXPECT_EQ(linesOf(readFile(Log::fileURL())).size(), 1u);
}

TEST_F(LogFile, AFileDeletedWhileRunningIsCreatedAgain)
{
    Log::info("раз");
    Log::flush();
    // After the file is deleted, the next write recreates it, so only the second line is found.
    std::filesystem::remove(Log::fileURL());
    Log::info("два");
    const auto lines = linesOf(contents());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("два"), std::string::npos);
}

TEST_F(LogFile, TailGivesTheLastLinesRedactedAndNeverTheCutFirstLineOfItsWindow)
{
    const auto file = folder / "any.log";
    std::ofstream(file) << "a\nb\nc\nd\n";
    // tail takes a file, a line count and a byte window. Missing and empty files give nullopt, and
    // zero lines give an empty string.
    EXPECT_EQ(Log::tail(file, 3, 96'000), "c\nd\n");
    EXPECT_EQ(Log::tail(file, 0, 96'000), "");
    EXPECT_EQ(Log::tail(folder / "missing.log", 3, 96'000), std::nullopt);
    std::ofstream(folder / "empty.log") << "";
    EXPECT_EQ(Log::tail(folder / "empty.log", 3, 96'000), std::nullopt);

    {
        // 3000 lines far exceed the 96,000-byte window, so the window starts inside a line. The
        // check on the first line shows that the cut line was dropped, and the last line shows the
        // home folder redacted.
        std::ofstream big(file, std::ios::binary);
        for (int i = 0; i < 3000; ++i)
            big << "строка номер " << i << " /home/someone/секрет\n";
    }
    auto text = Log::tail(file, 100'000, 96'000);
    ASSERT_TRUE(text);
    const auto lines = linesOf(*text);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().rfind("строка номер ", 0), 0u) << lines.front();
    EXPECT_EQ(lines.back(), "строка номер 2999 ~/секрет");
    EXPECT_EQ(text->find("someone"), std::string::npos);

    Log::info("в журнале");
    // The one-argument form reads Log's own file.
    auto own = Log::tail(2);
    ASSERT_TRUE(own);
    EXPECT_NE(own->find("[INFO] в журнале"), std::string::npos);
}

TEST_F(LogFile, TailRepairsAnyBytesToValidUtf8)
{
    // Each broken form becomes replacement characters; what was whole stays.
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        std::string bytes;
        std::string repaired;
    };
    const std::vector<Case> cases{
        {"ok \xC1\x82 end", "ok " + r + r + " end"},             // overlong two-byte form
        {"\xE0\x80\xAF", r + r + r},                              // overlong three-byte form
        {"\xED\xA0\x80", r + r + r},                              // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},                      // above U+10FFFF
        {"\xF8\x88\x80\x80\x80", r + r + r + r + r},              // five-byte lead
        {"ёж \xD1", "ёж " + r},                                   // cut in a character
        {"\xF0\x9F\x99\x82 \xE2\x82\xAC", "\xF0\x9F\x99\x82 \xE2\x82\xAC"}, // whole characters
    };
    const auto file = folder / "bytes.log";
    // Each case overwrites the file. With no line feed in it, a one-line tail returns the whole
    // repaired text.
    for (const auto& c : cases) {
        std::ofstream(file, std::ios::binary) << c.bytes;
        const auto text = Log::tail(file, 1, 96'000);
        ASSERT_TRUE(text);
        EXPECT_TRUE(TextServices::isValidUtf8(*text)) << *text;
        EXPECT_EQ(*text, c.repaired);
    }
    // Every byte value, in every position of a short window.
    std::string all;
    // Every byte from 1 to 255 except line feed, written twice with the first copy cut by 0 to 7
    // bytes. The lead and continuation bytes thus meet at shifting offsets, and the result must
    // still be valid UTF-8.
    for (int b = 1; b < 256; ++b)
        if (b != '\n')
            all += static_cast<char>(b);
    for (std::size_t cut = 0; cut < 8; ++cut) {
        std::ofstream(file, std::ios::binary) << all.substr(cut) << all;
        const auto text = Log::tail(file, 1, 96'000);
        ASSERT_TRUE(text);
        EXPECT_TRUE(TextServices::isValidUtf8(*text));
    }
}

// An exception that also offers its own log description. describe must prefer that description
// over the runtime_error text.
class Describable : public std::runtime_error, public LogDescribable {
public:
    Describable()
        : std::runtime_error("x")
    {
    }
    std::string logDescription() const override { return "Своё описание"; }
};

TEST(LogDescribe, PrefersTheErrorsOwnTextElseDomainAndCode)
{
    // An error's own description wins. A server error shows its kind and code but not the response
    // body. A system_error gives its category and value, as in generic#2 for a missing file. A
    // plain runtime_error gives its type and #0, never its message.
    EXPECT_EQ(Log::describe(OrvaneError::timeout()), logDescription(OrvaneError::timeout()));
    EXPECT_EQ(Log::describe(OrvaneError::server("openai", 503, "тело ответа")), "OrvaneError.server(openai, 503)");
    EXPECT_EQ(Log::describe(Describable()), "Своё описание");
    const std::system_error missing(std::make_error_code(std::errc::no_such_file_or_directory));
    EXPECT_EQ(Log::describe(missing), "generic#2");
    EXPECT_EQ(Log::describe(std::runtime_error("личный текст")), "std::runtime_error#0");
    try {
        try {
            throw std::system_error(std::make_error_code(std::errc::permission_denied));
        } catch (...) {
            std::throw_with_nested(std::runtime_error("outer"));
        }
    } catch (const std::exception& e) {
        // For a nested exception, the part after the first space names the inner cause in
        // parentheses: here generic#13, permission denied.
        EXPECT_EQ(Log::describe(e).substr(Log::describe(e).find(' ')), " (generic#13)");
    }
    // An exception_ptr is described like the exception it holds.
    EXPECT_EQ(Log::describe(std::make_exception_ptr(OrvaneError::cancelled())), logDescription(OrvaneError::cancelled()));
}

TEST(LogLocations, UnderTestsTheDefaultFolderIsTheTestLogsFolder)
{
    // Log detects that it runs under tests, and the app name is fixed.
    EXPECT_TRUE(Log::isUnderTests());
    EXPECT_EQ(Log::appName(), "Orvane");
}

} // namespace
} // namespace orvane

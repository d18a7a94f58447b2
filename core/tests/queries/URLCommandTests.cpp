/*
 * Checks URLCommand::parse against tables of URLs. Each expected command goes through describe, so
 * a mismatch shows both sides as short readable strings rather than as optional objects. The
 * grammar test fixes the accepted shapes, and the next test fixes that all other input yields no
 * command. The mode test fixes how the mode query item is read, and the last test feeds broken
 * escapes, control bytes and very long input. Equality of commands is tested on its own, because
 * the tables compare only descriptions.
 */
#include <gtest/gtest.h>

#include "core/queries/URLCommand.h"

using namespace orvane;

namespace {

using Mode = std::optional<std::string>;

// Renders a parsed or expected command as text: "absent" when there is none, otherwise the kind's
// name plus the mode in parentheses. For example, start with mode Clean gives "start(Clean)".
std::string describe(const std::optional<URLCommand>& command)
{
    if (!command)
        return "absent";
    // The names are picked by the integer value of kind(), so this array assumes the kinds run
    // from 0 to 5 in exactly this order.
    static const char* names[] = {"toggle", "start", "stop", "pause", "cancel", "settings"};
    std::string out = names[static_cast<int>(command->kind())];
    // A mode that is present but empty would print as "()", which differs from no mode at all, so
    // the tables can tell the two apart.
    if (command->mode())
        out += "(" + *command->mode() + ")";
    return out;
}

// One table row: the raw URL and what parse must return, or nullopt when no command is expected.
struct Case {
    std::string url;
    std::optional<URLCommand> command;
};

// Each row is checked with EXPECT rather than ASSERT, so one failing URL does not hide the others.
// The URL is streamed into the failure message to name the row.
void expectAll(const std::vector<Case>& cases)
{
    for (const auto& [url, command] : cases)
        EXPECT_EQ(describe(URLCommand::parse(url)), describe(command)) << url;
}

} // namespace

// Pins operator== on commands. The mode takes part in equality and is compared exactly, so the
// Cyrillic mode names that differ only in case are unequal. toggle() with no argument equals
// toggle(nullopt). The scheme constant the parser matches is fixed here too.
TEST(URLCommand, Equality)
{
    EXPECT_EQ(URLCommand::toggle(), URLCommand::toggle(std::nullopt));
    EXPECT_EQ(URLCommand::start("Письмо"), URLCommand::start("Письмо"));
    EXPECT_NE(URLCommand::start("Письмо"), URLCommand::start("письмо"));
    EXPECT_NE(URLCommand::start("Письмо"), URLCommand::start());
    EXPECT_NE(URLCommand::toggle("Письмо"), URLCommand::start("Письмо"));
    EXPECT_EQ(URLCommand::stop(), URLCommand::stop());
    EXPECT_NE(URLCommand::pause(), URLCommand::cancel());
    EXPECT_EQ(URLCommand::scheme, "orvane");
}

// Every accepted shape. "record" alone toggles, "record" followed by "start" or "stop" starts or
// stops, and "pause", "cancel" and "settings" stand alone. A fragment, user information and a
// numeric port do not affect the result.
TEST(URLCommand, TheWholeGrammar)
{
    expectAll({
        {"orvane://record", URLCommand::toggle()},
        {"orvane://record/", URLCommand::toggle()},
        {"orvane://record/start", URLCommand::start()},
        {"orvane://record/stop", URLCommand::stop()},
        {"orvane://pause", URLCommand::pause()},
        {"orvane://cancel", URLCommand::cancel()},
        {"orvane://settings", URLCommand::settings()},
        // The words may stand in the host, the path, or both; empty pieces are dropped.
        {"orvane:///record/start", URLCommand::start()},
        {"orvane:record/stop", URLCommand::stop()},
        {"orvane:///pause/", URLCommand::pause()},
        {"orvane://record//start/", URLCommand::start()},
        {"orvane://record/start#fragment", URLCommand::start()},
        // Scheme and words in any case.
        {"ORVANE://RECORD/Start", URLCommand::start()},
        {"OrVaNe://SETTINGS", URLCommand::settings()},
        {"orvane://RECORD/STOP", URLCommand::stop()},
        // User information and a port are not part of the host.
        {"orvane://someone@cancel", URLCommand::cancel()},
        {"orvane://record:8080/stop", URLCommand::stop()},
        // Percent-escaped words read as the words.
        {"orvane://%72ecord/%53TART", URLCommand::start()},
    });
}

// Anything off the grammar gives nothing: no words, a query with no words, too many words, a word
// in the wrong place (start without record, pause after record), a segment after settings,
// near-miss words, and escaped spaces around a word. The scheme must match as a whole, so a
// leading space, a digit, an inner space, an extra letter or no scheme at all yields no command.
TEST(URLCommand, AnythingElseGivesNoCommand)
{
    expectAll({
        {"", std::nullopt},
        {"orvane", std::nullopt},
        {"orvane:", std::nullopt},
        {"orvane://", std::nullopt},
        {"orvane:///", std::nullopt},
        {"orvane://?mode=Письмо", std::nullopt},
        {"orvane://record/start/now", std::nullopt},
        {"orvane://record/record", std::nullopt},
        {"orvane://start", std::nullopt},
        {"orvane://stop", std::nullopt},
        {"orvane://record/pause", std::nullopt},
        {"orvane://pause/record", std::nullopt},
        {"orvane://settings/general", std::nullopt},
        {"orvane://recording", std::nullopt},
        {"orvane://record.start", std::nullopt},
        {"orvane://%20record", std::nullopt},
        {"orvane://record%20", std::nullopt},
        // Other schemes, whatever follows.
        {"https://record/start", std::nullopt},
        {"orvanex://record", std::nullopt},
        {"xorvane://record", std::nullopt},
        {"file:///orvane/record", std::nullopt},
        {"//record/start", std::nullopt},
        {"record/start", std::nullopt},
        {"or vane://record", std::nullopt},
        {" orvane://record", std::nullopt},
        {"orvane ://record", std::nullopt},
        {"1orvane://record", std::nullopt},
    });
}

// Only the first query item whose decoded name is "mode", in any case, is read; later ones are
// ignored even when the first has no value. A raw space and letters outside ASCII are tolerated in
// the value. Newlines stay, "+" is not read as a space, and escaped "&" and "=" become data. A
// value left empty gives no mode.
TEST(URLCommand, TheModeOfToggleAndStart)
{
    expectAll({
        {"orvane://record?mode=Письмо", URLCommand::toggle("Письмо")},
        {"orvane://record/start?mode=Clean", URLCommand::start("Clean")},
        {"orvane://record?Mode=Clean", URLCommand::toggle("Clean")},
        {"orvane://record?MODE=Clean", URLCommand::toggle("Clean")},
        {"orvane://record/?mode=Clean#top", URLCommand::toggle("Clean")},
        // Decoded, trimmed of spaces and tabs only, case kept.
        {"orvane://record?mode=%D0%9F%D0%B8%D1%81%D1%8C%D0%BC%D0%BE", URLCommand::toggle("Письмо")},
        {"orvane://record?mode=%20%20%20", URLCommand::toggle()},
        {"orvane://record?mode=%20%09Clean%E2%80%83%20", URLCommand::toggle("Clean")},
        {"orvane://record?mode=%20My%20mode%20", URLCommand::toggle("My mode")},
        {"orvane://record?mode=Clean%0A", URLCommand::toggle("Clean\n")},
        {"orvane://record?mode=%0D%0A", URLCommand::toggle("\r\n")},
        {"orvane://record?mode=a+b", URLCommand::toggle("a+b")},
        {"orvane://record?mode=a%26b%3Dc", URLCommand::toggle("a&b=c")},
        {"orvane://record?mode=a=b", URLCommand::toggle("a=b")},
        {"orvane://record?mode=%2E%2E%2F%2E%2E%2Fetc", URLCommand::toggle("../../etc")},
        // No item, no value, an empty value: no mode.
        {"orvane://record?", URLCommand::toggle()},
        {"orvane://record?mode", URLCommand::toggle()},
        {"orvane://record?mode=", URLCommand::toggle()},
        {"orvane://record?modes=Clean", URLCommand::toggle()},
        {"orvane://record?mod%65=Clean", URLCommand::toggle("Clean")},
        // The first "mode" item counts, even when it has no value.
        {"orvane://record?other=1&mode=First&mode=Second", URLCommand::toggle("First")},
        {"orvane://record?mode=&mode=Second", URLCommand::toggle()},
        {"orvane://record?mode&mode=Second", URLCommand::toggle()},
        {"orvane://record?&&mode=Second", URLCommand::toggle("Second")},
        // Ignored by the other commands.
        {"orvane://record/stop?mode=Clean", URLCommand::stop()},
        {"orvane://pause?mode=Clean", URLCommand::pause()},
        {"orvane://cancel?mode=Clean", URLCommand::cancel()},
        {"orvane://settings?mode=Clean", URLCommand::settings()},
        // Text a person types: spaces and letters outside the URL character set.
        {"orvane://record?mode=Чистый текст", URLCommand::toggle("Чистый текст")},
    });
}

// An escaped "/" or "?" stays inside its segment, so that segment matches no word. A single bad
// escape or bad byte anywhere, even in an unrelated query name, refuses the whole URL. A decoded
// NUL is refused in the host but kept in the mode. Long input is read in full: a
// 1,048,576-character mode comes back unchanged, 100000 empty query items are skipped, and 20000
// repeated segments are too many words.
TEST(URLCommand, MalformedAndHostileURLs)
{
    const std::string longValue(1 << 20, 'x');
    const std::string longPath = [] {
        std::string path = "orvane://record";
        for (int i = 0; i < 20000; ++i)
            path += "/start";
        return path;
    }();
    // The row with an embedded NUL is built with an explicit length of 21 (15 + 1 + 5). This way
    // the NUL and the "/stop" after it reach the parser instead of ending the literal.
    expectAll({
        // An encoded "/" is data inside one segment, never a separator.
        {"orvane://record%2Fstart", std::nullopt},
        {"orvane:///record%2Fstart", std::nullopt},
        {"orvane://record/start%2F", std::nullopt},
        {"orvane://record%3Fmode=x", std::nullopt},
        // Broken escapes, control characters and bytes that are not UTF-8.
        {"orvane://record?mode=%", std::nullopt},
        {"orvane://record?mode=%4", std::nullopt},
        {"orvane://record?mode=%zz", std::nullopt},
        {"orvane://record?mode=%FF", std::nullopt},
        {"orvane://record?mode=%C3", std::nullopt},
        {"orvane://record?%FF=x&mode=Clean", std::nullopt},
        {"orvane://%FFrecord", std::nullopt},
        {"orvane://record%00", std::nullopt},
        {std::string("orvane://record\0/stop", 21), std::nullopt},
        {"orvane://record\n", std::nullopt},
        {"orvane://record\r\n/stop", std::nullopt},
        {"orvane://record?mode=a\tb", std::nullopt},
        {"orvane://record\x7F", std::nullopt},
        {"orvane://record?mode=\xFF", std::nullopt},
        {"orvane://rec\xC3ord", std::nullopt},
        // Authorities that do not parse.
        {"orvane://record:port/stop", std::nullopt},
        {"orvane://[record/stop", std::nullopt},
        {"orvane://[::1]x/stop", std::nullopt},
        {"orvane://[::1]/record", std::nullopt},
        // Very long URLs.
        {"orvane://record?mode=" + longValue, URLCommand::toggle(longValue)},
        {"orvane://" + longValue, std::nullopt},
        {longPath, std::nullopt},
        {"orvane://record?" + std::string(100000, '&') + "mode=x", URLCommand::toggle("x")},
        // A NUL decoded into the mode stays part of the text, which names no mode.
        {"orvane://record?mode=Clean%00", URLCommand::toggle(std::string("Clean\0", 6))},
    });
}

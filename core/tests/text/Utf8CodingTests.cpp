#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include "core/text/TextPatterns.h"
#include "core/text/Utf8Coding.h"

using namespace orvane;

namespace {

std::vector<VectorPath> availablePaths()
{
    std::vector<VectorPath> paths;
    for (const VectorPath path : {VectorPath::portable, VectorPath::avx512})
        if (available(path))
            paths.push_back(path);
    return paths;
}

const char* nameOf(VectorPath path)
{
    return path == VectorPath::portable ? "portable" : "avx512";
}

// ICU's strict reading: the units, or nothing when the text is ill-formed.
std::optional<std::u16string> icuDecoded(const std::string& text)
{
    std::u16string units(text.size(), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(units.data(), static_cast<int32_t>(units.size()), &length, text.data(),
        static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    units.resize(static_cast<std::size_t>(length));
    return units;
}

// The text through every path: each one gives what ICU's strict reading
// gives, and the clean-up's conversion what ICU's lenient one gives (U+FFFD
// for each ill-formed sequence).
void expectDecodedLikeIcu(const std::string& text, const std::string& label)
{
    const std::optional<std::u16string> expected = icuDecoded(text);
    for (const VectorPath path : availablePaths()) {
        std::u16string units(text.size(), u'\0');
        const std::optional<std::size_t> written = Utf8Coding::decoded(text, units.data(), path);
        ASSERT_EQ(written.has_value(), expected.has_value()) << nameOf(path) << ' ' << label << ": " << ::testing::PrintToString(text);
        if (written) {
            units.resize(*written);
            EXPECT_EQ(units, *expected) << nameOf(path) << ' ' << label << ": " << ::testing::PrintToString(text);
        }
    }
    EXPECT_EQ(TextPatterns::toUnicode(text),
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))))
        << label << ": " << ::testing::PrintToString(text);
}

// Every path gives what ICU gives, U+FFFD for each unpaired surrogate.
void expectEncodedLikeIcu(const std::u16string& units, const std::string& label)
{
    const icu::UnicodeString unicode(units.data(), static_cast<int32_t>(units.size()));
    std::string expected;
    unicode.toUTF8String(expected);
    for (const VectorPath path : availablePaths()) {
        std::u8string bytes(units.size() * 3, u8'\0');
        bytes.resize(Utf8Coding::encoded(units.data(), units.size(), bytes.data(), path));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected) << nameOf(path) << ' ' << label;
    }
    EXPECT_EQ(TextPatterns::toUtf8(unicode), expected) << label;
}

std::string repeated(std::string_view piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Checks generated texts of every length up to 250 and longer ones: one in
// four made of common pieces only, the others with a rare piece now and then.
template <typename Text, typename Piece, typename Check>
void forGeneratedTexts(unsigned seed, const std::vector<Piece>& common, const std::vector<Piece>& rare, Check check)
{
    std::mt19937 rng(seed);
    for (int round = 0; round < 500; ++round) {
        const unsigned rareShare = round % 4 == 0 ? 0 : 1 + rng() % 50; // in 1,000
        const unsigned length = round < 250 ? static_cast<unsigned>(round) : rng() % 3000;
        Text text;
        for (unsigned i = 0; i < length; ++i)
            text += rng() % 1000 < rareShare ? rare[rng() % rare.size()] : common[rng() % common.size()];
        check(text, "round " + std::to_string(round));
    }
}

} // namespace

// Awkward characters and ill-formed sequences at every place around the
// edges of the 32-byte blocks, after ASCII or after two-byte characters
// (which puts them at odd and even places), alone or followed by more text.
TEST(Utf8Coding, DecodesLikeIcuAroundBlockEdges)
{
    const std::vector<std::string> pieces{"ж", "\u00e9", "\u07ff", "\u0800", "日", "\uffff", "👍", "\U0010ffff",
        "e\u0301", "\xd0", "\x80", "\xbf", "\xc0\x80", "\xc1\xbf", "\xc2", "\xe0\x80\x80", "\xe2\x80", "\xed\xa0\x80",
        "\xed\xbf\xbf", "\xf0\x8f\xbf\xbf", "\xf4\x90\x80\x80", "\xf5\x80\x80\x80", "\xf0\x9f\x91", "\xff",
        "\xd0\xd0", std::string(1, '\0')};
    const std::vector<std::string> befores{"a", "ы", "ыa"};
    const std::vector<std::string> afters{"", "a", "ё", repeated("Ёлка ёж, ", 5), repeated("plain ", 8)};
    for (const std::string& piece : pieces)
        for (const std::string& before : befores)
            for (int count = 0; count <= 40; ++count)
                for (const std::string& after : afters) {
                    const std::string text = repeated(before, count) + piece + after;
                    expectDecodedLikeIcu(text, std::to_string(count) + " × " + before);
                }
}

TEST(Utf8Coding, DecodesWholeTextsLikeIcu)
{
    const std::vector<std::string> texts{"", "plain ASCII", repeated("plain ASCII text ", 20),
        repeated("Ёлка и ёж, ЁЖ ", 20), repeated("Ёлка hello ёж, world 👍 日本語 ", 10), repeated("ж", 16),
        repeated("ж", 17), repeated("\xc2\x80\xdf\xbf", 20), repeated("ж", 40) + "\xd1", repeated("ж", 40) + "\x80ж"};
    for (const std::string& text : texts)
        expectDecodedLikeIcu(text, "text of " + std::to_string(text.size()));
}

// Generated texts of many lengths, mostly one- and two-byte characters with
// now and then a wider one or an ill-formed byte.
TEST(Utf8Coding, DecodesGeneratedTextsLikeIcu)
{
    const std::vector<std::string> common{"a", "b", " ", ",", ".", "ж", "Ё", "я", "\u00e9", "\u00df", "\n"};
    const std::vector<std::string> rare{"日", "👍", "\u2026", "\u0800", "\xd0", "\x80", "\xc0\xaf", "\xed\xa0\x80",
        "\xf5", "\xf4\x90\x80\x80", "\xe2\x80"};
    forGeneratedTexts<std::string>(33, common, rare, expectDecodedLikeIcu);
}

// Units around the limits of one, two and three bytes and unpaired
// surrogates at every place around the edges of the 32-unit blocks.
TEST(Utf8Coding, EncodesLikeIcuAroundBlockEdges)
{
    const std::vector<std::u16string> pieces{u"\u007f", u"\u0080", u"\u07ff", u"\u0800", u"\uffff", u"日", u"\U0001f44d",
        std::u16string(1, u'\0'), std::u16string(1, u'\xd83d'), std::u16string(1, u'\xdc4d'),
        std::u16string(1, u'\xdc4d') + u"\xd83d", std::u16string(2, u'\xd83d')};
    const std::vector<std::u16string> befores{u"a", u"ж"};
    const std::vector<std::u16string> afters{u"", u"a", u"ж", u"ёжик и ёлка, hello there, some more text!"};
    for (const std::u16string& piece : pieces)
        for (const std::u16string& before : befores)
            for (int count = 0; count <= 70; ++count)
                for (const std::u16string& after : afters) {
                    std::u16string units;
                    for (int i = 0; i < count; ++i)
                        units += before;
                    units += piece + after;
                    expectEncodedLikeIcu(units, std::to_string(count) + " before");
                }
}

// Generated texts of many lengths, mostly units of one and two bytes with
// now and then a wider one or an unpaired surrogate.
TEST(Utf8Coding, EncodesGeneratedTextsLikeIcu)
{
    const std::vector<char16_t> common{u'a', u' ', u',', u'ж', u'Ё', u'\u00e9', u'\u07ff', u'\u0080', u'\u007f'};
    const std::vector<char16_t> rare{u'日', u'\u2026', u'\xd83d', u'\xdc4d', u'\0', u'\uffff'};
    forGeneratedTexts<std::u16string>(34, common, rare, expectEncodedLikeIcu);
}

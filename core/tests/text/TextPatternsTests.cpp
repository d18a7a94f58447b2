/*
 * Checks the UTF-8 and UTF-16 conversions of the text patterns against ICU's own conversions. The
 * inputs cover well-formed text, edge code points, ill-formed byte sequences and unpaired
 * surrogates.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unicode/unistr.h>

#include "core/text/TextPatterns.h"

using namespace orvane;

namespace {

// Writes bytes as lowercase hex pairs, each followed by a space, so ill-formed input is readable
// in failure messages; byte 0xd0, for example, gives "d0 ".
std::string hex(std::string_view bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes)
        out.append({digits[b >> 4], digits[b & 15], ' '});
    return out;
}

} // namespace

// The conversions give what ICU gives, ill-formed input included (U+FFFD per
// ill-formed sequence or unpaired surrogate).
TEST(TextPatterns, ConvertsLikeIcu)
{
    const std::vector<std::string> utf8{"", "plain ASCII", "Ёлка и ёж, ЁЖ", "e\u0301te\u0301", "\u07ff\u0800\uffff",
        "👍 \U00010000\U0010ffff", "日本語", "\xc0\x80", "\xc1\xbf", "\xe0\x80\x80", "\xed\xa0\x80", "\xed\xbf\xbf",
        "\xf4\x90\x80\x80", "\xf5\x80\x80\x80", "\xf0\x8f\xbf\xbf", "\xff", "\x80", "ab\xd0", "ab\xe2\x80", "ab\xf0\x9f\x91",
        "ё\xd1", "\xd1ё", "x\xe2\x80y", "\xf8\x88\x80\x80\x80", "абвгд abc ёж…👍 жж", "абв\xd0", "abc\xc2x",
        "\xc2\x80\xdf\xbf", "ж\x80ж"};
    for (const std::string& text : utf8) {
        // ICU's own decoding of each input serves as the expected value.
        const icu::UnicodeString expected
            = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
        EXPECT_EQ(TextPatterns::toUnicode(text), expected) << hex(text);
        std::string back;
        expected.toUTF8String(back);
        // Converting ICU's string back must give exactly ICU's UTF-8.
        EXPECT_EQ(TextPatterns::toUtf8(expected), back) << hex(text);
    }
    // Lone high and low surrogates: on their own, between letters, reversed, and after a full
    // pair.
    const std::vector<std::u16string> utf16{u"", u"ё", std::u16string(1, u'\xd83d'), std::u16string(1, u'\xdc4d'),
        u"a" + std::u16string(1, u'\xd83d') + u"b", std::u16string(1, u'\xdc4d') + u"\xd83d",
        u"\U0001f44d" + std::u16string(1, u'\xd83d')};
    for (const std::u16string& text : utf16) {
        const icu::UnicodeString unicode(text.data(), static_cast<int32_t>(text.size()));
        std::string expected;
        unicode.toUTF8String(expected);
        // The message shows only the length, since these strings may not print.
        EXPECT_EQ(TextPatterns::toUtf8(unicode), expected) << text.size();
    }
}

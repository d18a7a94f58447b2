#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <unicode/unistr.h>

#include "core/text/TextPatterns.h"
#include "core/text/Tidying.h"

using namespace orvane;

// Tidying straight into UTF-8 gives the UTF-16 result converted, on texts
// long enough to be read eight units at a time, with characters of one to
// four UTF-8 bytes and unpaired surrogates (U+FFFD in UTF-8) anywhere.
TEST(Tidying, WritesUtf8AsTheUtf16ResultConverted)
{
    const std::vector<std::u16string> pieces{u"слово", u"word", u" ", u" ", u"  ", u"\t", u",", u".", u"!", u"?", u";",
        u":", u"\u2026", u"日本", u"\U0001f44d", u"é", u"\u00a0", u"\n", std::u16string(1, u'\xd83d'),
        std::u16string(1, u'\xdc4d'), u"ß", u"a"};
    std::mt19937 rng(21);
    for (int round = 0; round < 300; ++round) {
        std::u16string text;
        for (unsigned n = rng() % 60; n > 0; --n)
            text += pieces[rng() % pieces.size()];
        const icu::UnicodeString unicode(text.data(), static_cast<int32_t>(text.size()));
        EXPECT_EQ(Tidying::tidiedUtf8(unicode), TextPatterns::toUtf8(Tidying::tidied(unicode))) << "round " << round;
    }
}

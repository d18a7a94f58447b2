#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <unicode/unistr.h>

#include "core/text/TextPatterns.h"
#include "core/text/Tidying.h"
#include "core/text/TidyingPaths.h"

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

// Every vector path tidies as the portable one does, into UTF-16 and into
// UTF-8, on generated texts of many lengths whose runs between separators
// and double blanks cross the edges of the blocks read at once.
TEST(Tidying, EveryPathTidiesAsThePortableOne)
{
    const std::vector<std::u16string> pieces{u"слово", u"word", u" ", u" ", u"  ", u"\t", u",", u".", u"!", u"?", u";",
        u":", u"\u2026", u"日本", u"\U0001f44d", u"é", u"\u00a0", u"\n", std::u16string(1, u'\xd83d'),
        std::u16string(1, u'\xdc4d'), u"ß", u"a", u"ёлка и ёжик ", u"some plain words "};
    std::mt19937 rng(22);
    for (int round = 0; round < 400; ++round) {
        // The rare pieces (all but the last two) less and less often.
        const unsigned rareShare = 1 + static_cast<unsigned>(round % 20) * 5;
        std::u16string text;
        for (unsigned n = rng() % (round < 200 ? 40 : 400); n > 0; --n)
            text += rng() % 100 < rareShare ? pieces[rng() % (pieces.size() - 2)] : pieces[pieces.size() - 1 - rng() % 2];
        const icu::UnicodeString unicode(text.data(), static_cast<int32_t>(text.size()));
        const icu::UnicodeString portable = Tidying::tidied(unicode, VectorPath::portable);
        EXPECT_EQ(Tidying::tidiedUtf8(unicode, VectorPath::portable), TextPatterns::toUtf8(portable)) << "round " << round;
        for (const VectorPath path : {VectorPath::avx512}) {
            if (!available(path))
                continue;
            EXPECT_EQ(Tidying::tidied(unicode, path), portable) << "round " << round;
            EXPECT_EQ(Tidying::tidiedUtf8(unicode, path), TextPatterns::toUtf8(portable)) << "round " << round;
        }
    }
}

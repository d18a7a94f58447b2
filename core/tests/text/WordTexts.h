#pragma once

// Texts that are awkward to read for their words: words and surrogate pairs
// cut at the edges of blocks of 8 to 64 units, characters that fold into
// more than one, letters next to the plain ranges, digits, combining marks,
// one long word, nothing at all; then seeded random mixes of all of these.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace orvane::texts {

inline std::vector<std::u16string> awkwardWordTexts()
{
    std::vector<std::u16string> texts{
        u"",
        u" ",
        u"a",
        u"Кот, КОТ и котёнок; x1 X1-ok",
        u"Straße",
        u"İstanbul",
        u"x \u0345 y",
        u"\u0390",
        u"ﬁne",
        u"ΣΊΣΥΦΟΣ σίσυφος σίσυφοσ",
        u"Ёж ёж ЀЏѐџ Ѡѡ ҀҁЀ \u212A \u212B",
        u"0123456789 ٠١٢ x2y 7ой",
        u"e\u0301te\u0301 cafe\u0301",
        u"@AZ[`az{ /09: \u007F\u0080 \u03FF\u0400\u045F\u0460\u0481\u0482",
        u"𝐀bc 👍 𝐀𝐁 x👍y",
        u"\xD835 lone lead, \xDC00 lone trail, end \xD835",
    };
    // One long word, in both cases and both plain scripts.
    std::u16string word;
    for (int i = 0; i < 150; ++i)
        word += i % 3 == 0 ? u"Ab" : i % 3 == 1 ? u"вГ" : u"9ё";
    texts.push_back(word);
    // A word, a pair and a non-letter pair across each block edge.
    for (const std::size_t edge : {8u, 16u, 32u, 64u, 128u}) {
        for (std::size_t before = edge - 3; before <= edge + 1; ++before) {
            texts.push_back(std::u16string(before, u' ') + u"ПриветHello мир");
            texts.push_back(std::u16string(before, u'я') + u"𝐀Bc d");
            texts.push_back(std::u16string(before, u'q') + u"👍Ж");
            texts.push_back(std::u16string(before, u'-') + u"Straße");
            texts.push_back(std::u16string(before, u'ы') + u"\xD835");
        }
    }
    // Random mixes.
    const std::vector<std::u16string> pieces{u"a", u"Z", u"ж", u"Ё", u"1", u" ", u" ", u",", u"-", u"é", u"Ω", u"ς",
        u"\u212A", u"\u0301", u"𝐀", u"👍", u"Ѡ", u"\u00A0", u"…", u"\u3042", u"word", u"Слово"};
    std::mt19937 random(33);
    for (int t = 0; t < 300; ++t) {
        std::u16string text;
        const std::size_t count = random() % 200;
        for (std::size_t i = 0; i < count; ++i)
            text += pieces[random() % pieces.size()];
        if (t % 10 == 9)
            text += u"ß";
        texts.push_back(text);
    }
    return texts;
}

} // namespace orvane::texts

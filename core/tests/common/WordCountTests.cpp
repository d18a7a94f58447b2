#include <gtest/gtest.h>

#include "core/common/TextServices.h"

namespace ts = orvane::TextServices;

TEST(TextServicesWordCount, CountsRunsBetweenWhiteSpaceAndLineBreaks)
{
    struct Case {
        const char* text;
        std::size_t words;
    };
    const Case cases[] = {
        {"", 0}, {" \t\n ", 0}, {" one  two\nthree ", 3},
        {"один\u00a0два\u2028три\u2029четыре\u0085пять\u3000шесть", 6},
        {"a\r\nb\x0b"
         "c\x0c"
         "d",
            4},
        {"a\x1c" "b\x1f" "c", 1}, // separators that are no white space
        {"\xd0 \xd1", 2}, {"Ёж\xd0\xa0ЯӁ ӿ", 2}, // lone lead bytes; the ends of the Cyrillic block
        {"слово, ещё-слово!", 2}, {"👍🏽 e\u0301", 2}, {"ab\xff\xfe cd", 2}, // invalid bytes are part of a word
    };
    for (const auto& c : cases)
        EXPECT_EQ(ts::wordCount(c.text), c.words) << c.text;
}

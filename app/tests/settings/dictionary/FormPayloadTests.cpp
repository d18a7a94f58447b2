/*
 * Checks FormPayload, the drag text naming an entry and one of its forms. text() joins a prefix,
 * the id and the form with bars, and parse() reads that back or gives nullopt. Round trips hold
 * for forms with bars, spaces and Cyrillic letters.
 */
#include "app/settings/dictionary/FormPayload.h"

#include <gtest/gtest.h>

namespace orvane::settings {
namespace {

// A fixed id so the expected texts can be written out in full.
const Uuid entry = *Uuid::parse("0F6A3C52-8E8B-4C1B-9D38-0E2F0A7D51C4");

TEST(FormPayload, TextIsPrefixIdBarForm)
{
    EXPECT_EQ((FormPayload{entry, "орвейн"}.text()), "orvane-form|0F6A3C52-8E8B-4C1B-9D38-0E2F0A7D51C4|орвейн");
}

struct ParseCase {
    const char* name;
    std::string text;
    std::optional<FormPayload> expected;
};

class ParseTest : public ::testing::TestWithParam<ParseCase> { };

TEST_P(ParseTest, Parses)
{
    EXPECT_EQ(FormPayload::parse(GetParam().text), GetParam().expected) << GetParam().name;
}

// Only the first two bars separate parts, so any later bars, trailing ones included, belong to the
// form. The form may be empty and keeps its spaces, and the id parses in either letter case. A
// wrong prefix, a missing second bar, or a bad or short id gives nullopt.
INSTANTIATE_TEST_SUITE_P(Payloads, ParseTest,
    ::testing::Values(
        ParseCase{"a form", "orvane-form|0F6A3C52-8E8B-4C1B-9D38-0E2F0A7D51C4|word", FormPayload{entry, "word"}},
        ParseCase{"further bars belong to the form", "orvane-form|0F6A3C52-8E8B-4C1B-9D38-0E2F0A7D51C4|a|b|",
            FormPayload{entry, "a|b|"}},
        ParseCase{"an empty form", "orvane-form|0F6A3C52-8E8B-4C1B-9D38-0E2F0A7D51C4|", FormPayload{entry, ""}},
        ParseCase{"a lower-case id", "orvane-form|0f6a3c52-8e8b-4c1b-9d38-0e2f0a7d51c4| x ", FormPayload{entry, " x "}},
        ParseCase{"plain text", "word", std::nullopt},
        ParseCase{"another prefix", "orvane-mode|0F6A3C52-8E8B-4C1B-9D38-0E2F0A7D51C4|word", std::nullopt},
        ParseCase{"no bar after the id", "orvane-form|0F6A3C52-8E8B-4C1B-9D38-0E2F0A7D51C4", std::nullopt},
        ParseCase{"an id that does not parse", "orvane-form|not-an-id|word", std::nullopt},
        ParseCase{"a short id", "orvane-form|0F6A3C52|word", std::nullopt}));

TEST(FormPayload, RoundTripsAnyForm)
{
    for (const std::string form : {"a", "a | b", "орвейн", "  spaced  ", "x|"}) {
        const FormPayload payload{Uuid::random(), form};
        EXPECT_EQ(FormPayload::parse(payload.text()), payload) << form;
    }
}

} // namespace
} // namespace orvane::settings

/*
 * Formats a language set and an engine status as the text that error reports carry. quoted escapes
 * quotes and backslashes inside double quotes, and both describe functions build on it; the
 * status's fraction goes through decimal.
 */
#include "app/shell/ReportState.h"

#include <charconv>

namespace orvane::ReportState {

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string describe(const LanguageSet& language)
{
    std::string codes;
    for (const auto& code : language.codes)
        codes += (codes.empty() ? "" : ", ") + quoted(code);
    return "LanguageSet(codes: [" + codes + "])";
}

namespace {

// The shortest text that reads back as the same number, with a fraction part
// always shown ("1.0", "0.25").
std::string decimal(double value)
{
    char buffer[64];
    // to_chars with no format gives the shortest text that reads back as the same value; if it
    // fails, the text is "0".
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text = error == std::errc() ? std::string(buffer, end) : "0";
    // ".0" is added only when there is no point, exponent or 'n'. So 1 gives "1.0", while "1e+20",
    // "inf" and "nan" stay as they are.
    if (text.find_first_of(".eEn") == std::string::npos)
        text += ".0";
    return text;
}

} // namespace

std::string describe(const ModelManager::Status& status)
{
    using Case = ModelManager::Status::Case;
    switch (status.kind()) {
    case Case::ready: return "ready";
    case Case::readyWithNote: return "readyWithNote(" + quoted(status.text()) + ")";
    case Case::downloading: return "downloading(" + decimal(status.fraction()) + ")";
    case Case::preparing: return "preparing";
    case Case::notDownloaded: return "notDownloaded";
    case Case::needsKey: return "needsKey";
    case Case::unavailable: return "unavailable(" + quoted(status.text()) + ")";
    }
    // Reached only for a kind outside the listed cases.
    return "unavailable";
}

} // namespace orvane::ReportState

#include "core/history/RecordText.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/history/InternetDate.h"

namespace orvane::RecordText {

namespace {

// A strict reader of the JSON subset the store writes. Every method returns
// false where the text leaves that subset; the text is then given up on.
class Scanner {
public:
    explicit Scanner(std::string_view text)
        : p_(text.data())
        , end_(text.data() + text.size())
    {
    }

    void skipSpace()
    {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r'))
            ++p_;
    }

    bool atEnd()
    {
        skipSpace();
        return p_ == end_;
    }

    // Consumes `c` after optional white space.
    bool take(char c)
    {
        if (p_ != end_ && *p_ == c) {
            ++p_;
            return true;
        }
        skipSpace();
        if (p_ == end_ || *p_ != c)
            return false;
        ++p_;
        return true;
    }

    bool peek(char c)
    {
        skipSpace();
        return p_ != end_ && *p_ == c;
    }

    // The key `name` (plain characters only) followed by ":"; nothing is
    // consumed when the next key is another.
    bool keyIs(std::string_view name)
    {
        skipSpace();
        const char* start = p_;
        const std::size_t size = name.size();
        if (static_cast<std::size_t>(end_ - p_) < size + 2 || p_[0] != '"' || p_[size + 1] != '"'
            || std::memcmp(p_ + 1, name.data(), size) != 0)
            return false;
        p_ += size + 2;
        if (take(':'))
            return true;
        p_ = start;
        return false;
    }

    // A key: a string without escapes, followed by ":".
    bool key(std::string_view& out)
    {
        if (!take('"'))
            return false;
        const char* begin = p_;
        while (p_ != end_ && *p_ != '"') {
            if (*p_ == '\\' || static_cast<unsigned char>(*p_) < 0x20)
                return false;
            ++p_;
        }
        if (p_ == end_)
            return false;
        out = std::string_view(begin, static_cast<std::size_t>(p_ - begin));
        ++p_;
        return take(':');
    }

    bool string(std::string& out)
    {
        if (!take('"'))
            return false;
        out.clear();
        const char* run = p_;
        while (true) {
            skipPlain();
            if (p_ == end_)
                return false;
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                out.append(run, p_);
                ++p_;
                return true;
            }
            if (c == '\\') {
                out.append(run, p_);
                if (!escape(out))
                    return false;
                run = p_;
                continue;
            }
            if (c < 0x80 || !utf8Sequence())
                return false; // a control character, or ill-formed UTF-8
        }
    }

    // A string read in place when it holds no escape, else decoded into `scratch`.
    bool stringView(std::string_view& out, std::string& scratch)
    {
        skipSpace();
        const char* start = p_;
        if (p_ == end_ || *p_ != '"')
            return false;
        ++p_;
        while (true) {
            skipPlain();
            if (p_ == end_)
                return false;
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                out = std::string_view(start + 1, static_cast<std::size_t>(p_ - start - 1));
                ++p_;
                return true;
            }
            if (c == '\\') {
                p_ = start;
                if (!string(scratch))
                    return false;
                out = scratch;
                return true;
            }
            if (c < 0x80 || !utf8Sequence())
                return false;
        }
    }

    // A string of exactly `length` bytes between its quotes that `parse`
    // turns into the value, read in place; nothing is consumed otherwise. For
    // values whose reading takes plain characters only, never a quote or an
    // escape.
    template <typename T, typename Parse>
    bool fixedString(std::size_t length, T& out, Parse parse)
    {
        skipSpace();
        if (static_cast<std::size_t>(end_ - p_) < length + 2 || p_[0] != '"' || p_[length + 1] != '"')
            return false;
        auto value = parse(std::string_view(p_ + 1, length));
        if (!value)
            return false;
        out = *value;
        p_ += length + 2;
        return true;
    }

    bool optionalString(std::optional<std::string>& out)
    {
        if (null()) {
            out.reset();
            return true;
        }
        std::string text;
        if (!string(text))
            return false;
        out = std::move(text);
        return true;
    }

    bool number(double& out)
    {
        skipSpace();
        const char* begin = p_;
        bool integral = true;
        const bool negative = p_ != end_ && *p_ == '-';
        if (negative)
            ++p_;
        if (p_ == end_ || !isDigit(*p_))
            return false;
        // The digits as one integer (meaningful up to 19 digits), and how
        // many of them follow the point.
        std::uint64_t digits = 0;
        const char* digitsBegin = p_;
        if (*p_ == '0')
            ++p_;
        else
            digits = skipDigits(digits);
        std::ptrdiff_t fraction = 0;
        if (p_ != end_ && *p_ == '.') {
            integral = false;
            ++p_;
            if (p_ == end_ || !isDigit(*p_))
                return false;
            const char* fractionBegin = p_;
            digits = skipDigits(digits);
            fraction = p_ - fractionBegin;
        }
        const std::ptrdiff_t digitCount = p_ - digitsBegin - (integral ? 0 : 1);
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            integral = false;
            fraction = -1; // not for the exact quotient below
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-'))
                ++p_;
            if (p_ == end_ || !isDigit(*p_))
                return false;
            skipDigits(0);
        }
        // Up to 15 digits and 22 places after the point, the digits and the
        // power of ten are exact doubles and their quotient is the correctly
        // rounded value, as the full conversion gives it.
        if (!integral && fraction >= 0 && digitCount <= 15 && fraction <= 22) {
            const double value = static_cast<double>(digits) / powersOfTen[static_cast<std::size_t>(fraction)];
            out = negative ? -value : value;
            return true;
        }
        // An integer converts as the JSON library converts it: to a 64-bit
        // integer first, then to double.
        if (integral) {
            std::int64_t i = 0;
            if (auto [at, error] = std::from_chars(begin, p_, i); error == std::errc() && at == p_) {
                out = static_cast<double>(i);
                return true;
            }
            std::uint64_t u = 0;
            if (auto [at, error] = std::from_chars(begin, p_, u); error == std::errc() && at == p_) {
                out = static_cast<double>(u);
                return true;
            }
            return false;
        }
        auto [at, error] = std::from_chars(begin, p_, out);
        return error == std::errc() && at == p_ && std::isfinite(out);
    }

    bool boolean(bool& out)
    {
        skipSpace();
        if (word("true")) {
            out = true;
            return true;
        }
        if (word("false")) {
            out = false;
            return true;
        }
        return false;
    }

    bool null()
    {
        skipSpace();
        return word("null");
    }

private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // Skips the characters that stand for themselves inside a string: ASCII
    // other than '"', '\\' and control characters, and two-byte UTF-8
    // sequences (the Cyrillic and most other letters). Stops at anything else.
    // Sixteen bytes at a time while the run goes on, one character at a time
    // where it ends.
    void skipPlain()
    {
        // A local cursor: stores through the member would be reloaded after
        // every byte read.
        const char* p = p_;
        const char* const end = end_;
        while (true) {
#if defined(__SSE2__)
            if (end - p >= 16) {
                const int taken = plainBlock(p);
                p += taken;
                if (taken >= 15)
                    continue;
            }
#endif
            if (p == end)
                break;
            const auto c = static_cast<unsigned char>(*p);
            if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\')
                ++p;
            else if (c >= 0xC2 && c <= 0xDF && end - p >= 2 && (static_cast<unsigned char>(p[1]) & 0xC0) == 0x80)
                p += 2;
            else
                break;
        }
        p_ = p;
    }

#if defined(__SSE2__)
    // How many of the sixteen bytes at `p` (a character boundary) are whole
    // plain characters that skipPlain() steps over: 16, or 15 when the last
    // byte leads a sequence that goes on past them; less where anything else
    // is among them, which is then at the returned offset.
    static int plainBlock(const char* p)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        auto mask = [](__m128i test) { return static_cast<unsigned>(_mm_movemask_epi8(test)); };
        auto below = [&](signed char limit) { return _mm_cmplt_epi8(bytes, _mm_set1_epi8(limit)); };
        const unsigned high = mask(bytes);
        const unsigned quote = mask(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')));
        const unsigned backslash = mask(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')));
        // Compared as signed bytes, everything from 0x80 is below 0x20 too.
        const unsigned control = mask(below(0x20)) & ~high;
        // As signed bytes, continuation bytes (0x80 to 0xBF) are -128 to -65
        // and leads of two-byte sequences without overlong forms (0xC2 to
        // 0xDF) are -62 to -33.
        const unsigned continuation = mask(below(-64));
        const unsigned lead = mask(_mm_andnot_si128(below(-62), below(-32)));
        // 0xC0, 0xC1, leads of longer sequences, bytes never in UTF-8.
        const unsigned other = high & ~continuation & ~lead;
        // Every continuation byte follows a lead, and every lead but one in
        // the last byte is followed by a continuation byte.
        const unsigned unpaired = continuation ^ ((lead << 1) & 0xFFFF);
        const unsigned stop = quote | backslash | control | other | unpaired;
        if (stop == 0)
            return (lead & 0x8000) != 0 ? 15 : 16;
        int at = std::countr_zero(stop);
        // A lead just before the first odd byte has lost its continuation.
        if (at > 0 && ((lead >> (at - 1)) & 1) != 0)
            --at;
        return at;
    }
#endif

    // Skips digits, adding each to `value` (which may wrap); gives the sum.
    std::uint64_t skipDigits(std::uint64_t value)
    {
        while (p_ != end_ && isDigit(*p_))
            value = value * 10 + static_cast<std::uint64_t>(*p_++ - '0');
        return value;
    }

    static constexpr double powersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13,
        1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

    bool word(std::string_view w)
    {
        if (static_cast<std::size_t>(end_ - p_) < w.size() || std::string_view(p_, w.size()) != w)
            return false;
        p_ += w.size();
        return true;
    }

    // The escapes the store writes, except "\u", which is left to the full reading.
    bool escape(std::string& out)
    {
        if (end_ - p_ < 2)
            return false;
        switch (p_[1]) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        default: return false;
        }
        p_ += 2;
        return true;
    }

    // One well-formed UTF-8 sequence of two to four bytes (RFC 3629: no
    // overlong forms, no surrogates, nothing above U+10FFFF).
    bool utf8Sequence()
    {
        auto byte = [&](std::ptrdiff_t i) { return static_cast<unsigned char>(p_[i]); };
        auto inRange = [&](std::ptrdiff_t i, unsigned char low, unsigned char high) {
            return end_ - p_ > i && byte(i) >= low && byte(i) <= high;
        };
        const unsigned char c = byte(0);
        int length = 0;
        if (c >= 0xC2 && c <= 0xDF)
            length = inRange(1, 0x80, 0xBF) ? 2 : 0;
        else if (c == 0xE0)
            length = inRange(1, 0xA0, 0xBF) && inRange(2, 0x80, 0xBF) ? 3 : 0;
        else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
            length = inRange(1, 0x80, 0xBF) && inRange(2, 0x80, 0xBF) ? 3 : 0;
        else if (c == 0xED)
            length = inRange(1, 0x80, 0x9F) && inRange(2, 0x80, 0xBF) ? 3 : 0;
        else if (c == 0xF0)
            length = inRange(1, 0x90, 0xBF) && inRange(2, 0x80, 0xBF) && inRange(3, 0x80, 0xBF) ? 4 : 0;
        else if (c >= 0xF1 && c <= 0xF3)
            length = inRange(1, 0x80, 0xBF) && inRange(2, 0x80, 0xBF) && inRange(3, 0x80, 0xBF) ? 4 : 0;
        else if (c == 0xF4)
            length = inRange(1, 0x80, 0x8F) && inRange(2, 0x80, 0xBF) && inRange(3, 0x80, 0xBF) ? 4 : 0;
        p_ += length;
        return length != 0;
    }

    const char* p_;
    const char* end_;
};

// Reads the members of one object whose keys are among `keys`, each once
// (the full reading would keep the last of repeated keys; the quick one
// leaves such text to it); `member(index)` reads the value of the key at
// `index` and says whether it did. Gives the keys seen, one bit each, or
// nothing. The store writes the keys in the order of `keys`: the key
// expected next is compared whole, and only another one is looked up.
template <std::size_t count, typename Member>
std::optional<std::uint32_t> readObject(Scanner& in, const std::string_view (&keys)[count], Member member)
{
    static_assert(count <= 32);
    std::uint32_t seen = 0;
    if (!in.take('{'))
        return std::nullopt;
    if (in.take('}'))
        return seen;
    std::size_t next = 0;
    do {
        std::size_t index = next;
        if (index >= count || !in.keyIs(keys[index])) {
            std::string_view key;
            if (!in.key(key))
                return std::nullopt;
            index = static_cast<std::size_t>(std::find(keys, keys + count, key) - keys);
            if (index == count)
                return std::nullopt; // a key the quick reading does not know
        }
        const std::uint32_t bit = 1u << index;
        if ((seen & bit) != 0 || !member(index))
            return std::nullopt;
        seen |= bit;
        next = index + 1;
    } while (in.take(','));
    if (!in.take('}'))
        return std::nullopt;
    return seen;
}

// A string that `parse` turns into the value.
template <typename T, typename Parse>
bool parsed(Scanner& in, T& out, Parse parse)
{
    std::string scratch;
    std::string_view text;
    if (!in.stringView(text, scratch))
        return false;
    auto value = parse(text);
    if (!value)
        return false;
    out = *value;
    return true;
}

// Dates and ids as the store writes them are read in place; both readings
// take digits, letters and a few signs only.
bool date(Scanner& in, Date& out)
{
    constexpr std::size_t written = std::string_view("2001-01-01T00:00:00Z").size();
    auto parse = [](std::string_view text) { return InternetDate::parse(text); };
    return in.fixedString(written, out, parse) || parsed(in, out, parse);
}

bool uuid(Scanner& in, Uuid& out)
{
    auto parse = [](std::string_view text) { return Uuid::parse(text); };
    return in.fixedString(36, out, parse) || parsed(in, out, parse);
}

bool optionalUuid(Scanner& in, std::optional<Uuid>& out)
{
    if (in.null()) {
        out.reset();
        return true;
    }
    Uuid id;
    if (!uuid(in, id))
        return false;
    out = id;
    return true;
}

bool version(Scanner& in, HistoryVersion& out)
{
    // In the order the store writes them (its JSON objects sort their keys).
    enum : std::size_t { date_, engineID_, finalText_, modeID_, modeName_, rawText_ };
    static constexpr std::string_view keys[] = {"date", "engineID", "finalText", "modeID", "modeName", "rawText"};
    const auto seen = readObject(in, keys, [&](std::size_t index) {
        switch (index) {
        case date_: return date(in, out.date);
        case rawText_: return in.string(out.rawText);
        case finalText_: return in.string(out.finalText);
        case modeName_: return in.string(out.modeName);
        case modeID_: return optionalUuid(in, out.modeID);
        case engineID_: return in.string(out.engineID);
        }
        return false;
    });
    constexpr std::uint32_t required
        = 1u << date_ | 1u << rawText_ | 1u << finalText_ | 1u << modeName_ | 1u << engineID_;
    return seen && (*seen & required) == required;
}

bool versions(Scanner& in, std::optional<std::vector<HistoryVersion>>& out)
{
    if (in.null()) {
        out.reset();
        return true;
    }
    if (!in.take('['))
        return false;
    std::vector<HistoryVersion> list;
    if (!in.take(']')) {
        do {
            if (!version(in, list.emplace_back()))
                return false;
        } while (in.take(','));
        if (!in.take(']'))
            return false;
    }
    out = std::move(list);
    return true;
}

} // namespace

std::optional<HistoryRecord> read(std::string_view text)
{
    // In the order the store writes them (its JSON objects sort their keys).
    enum : std::size_t {
        appName_,
        audioDuration_,
        audioFile_,
        bundleID_,
        date_,
        engineID_,
        finalText_,
        id_,
        inserted_,
        modeID_,
        modeName_,
        processingTime_,
        rawText_,
        recovered_,
        revisedAt_,
        versions_,
        warning_,
    };
    static constexpr std::string_view keys[]
        = {"appName", "audioDuration", "audioFile", "bundleID", "date", "engineID", "finalText", "id", "inserted",
            "modeID", "modeName", "processingTime", "rawText", "recovered", "revisedAt", "versions", "warning"};
    static_assert(std::is_sorted(std::begin(keys), std::end(keys)));

    Scanner in(text);
    HistoryRecord record;
    const auto seen = readObject(in, keys, [&](std::size_t index) {
        switch (index) {
        case id_: return uuid(in, record.id);
        case date_: return date(in, record.date);
        case rawText_: return in.string(record.rawText);
        case finalText_: return in.string(record.finalText);
        case engineID_: return in.string(record.engineID);
        case modeName_: return in.string(record.modeName);
        case modeID_: return optionalUuid(in, record.modeID);
        case appName_: return in.optionalString(record.appName);
        case bundleID_: return in.optionalString(record.bundleID);
        case audioDuration_: return in.number(record.audioDuration);
        case processingTime_: return in.number(record.processingTime);
        case audioFile_: return in.optionalString(record.audioFile);
        case inserted_: return in.boolean(record.inserted);
        case warning_: return in.optionalString(record.warning);
        case recovered_: {
            if (in.null())
                return true;
            bool value = false;
            if (!in.boolean(value))
                return false;
            record.recovered = value;
            return true;
        }
        case versions_: return versions(in, record.versions);
        case revisedAt_: {
            if (in.null())
                return true;
            Date value = 0;
            if (!date(in, value))
                return false;
            record.revisedAt = value;
            return true;
        }
        }
        return false;
    });
    constexpr std::uint32_t required = 1u << id_ | 1u << date_ | 1u << rawText_ | 1u << finalText_ | 1u << engineID_
        | 1u << modeName_ | 1u << audioDuration_ | 1u << processingTime_ | 1u << inserted_;
    if (!seen || (*seen & required) != required || !in.atEnd())
        return std::nullopt;
    return record;
}

} // namespace orvane::RecordText

#include "core/text/Utf8Coding.h"

namespace orvane::Utf8Coding {

namespace {

bool continuing(const uint8_t* in, std::size_t i, std::size_t n)
{
    return i < n && (in[i] & 0xC0) == 0x80;
}

// Decodes the characters that begin before `stop` (the last of them may end
// after it), from `i` on; false at an ill-formed sequence. Always inlined:
// with `i` and `written` in registers and `stop` seen to be the text's end,
// the portable path is as fast as a loop of its own.
[[gnu::always_inline]] inline bool decodedUpTo(const uint8_t* in, std::size_t n, std::size_t stop, std::size_t& i, char16_t* out, std::size_t& written)
{
    while (i < stop) {
        // Runs of ASCII and of two-byte characters (Latin, Cyrillic, …) in
        // loops of their own; the rest one character at a time below.
        for (; i < stop && in[i] < 0x80; ++i)
            out[written++] = in[i];
        for (; i < stop && i + 1 < n && static_cast<uint8_t>(in[i] - 0xC2) < 0x1E && (in[i + 1] & 0xC0) == 0x80; i += 2)
            out[written++] = static_cast<char16_t>(((in[i] & 0x1F) << 6) | (in[i + 1] & 0x3F));
        if (i >= stop)
            break;
        const uint8_t lead = in[i];
        if (lead < 0x80) {
            continue;
        } else if (lead >= 0xE0 && lead < 0xF0 && continuing(in, i + 1, n) && continuing(in, i + 2, n)
            && ((lead & 0x0F) << 12 | (in[i + 1] & 0x3F) << 6) >= 0x800
            && !U_IS_SURROGATE((lead & 0x0F) << 12 | (in[i + 1] & 0x3F) << 6)) {
            out[written++] = static_cast<char16_t>((lead & 0x0F) << 12 | (in[i + 1] & 0x3F) << 6 | (in[i + 2] & 0x3F));
            i += 3;
        } else if (lead >= 0xF0 && lead < 0xF5 && continuing(in, i + 1, n) && continuing(in, i + 2, n)
            && continuing(in, i + 3, n)) {
            const UChar32 c = (lead & 0x07) << 18 | (in[i + 1] & 0x3F) << 12 | (in[i + 2] & 0x3F) << 6 | (in[i + 3] & 0x3F);
            if (c < 0x10000 || c > 0x10FFFF)
                return false;
            out[written++] = U16_LEAD(c);
            out[written++] = U16_TRAIL(c);
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

// Bytes widened to 16-bit lanes, each lead in `leads` combined with the
// byte after it (in the same lane of `next`).
ORVANE_AVX512 inline __m512i combined(__m512i wide, __m512i next, __mmask32 leads)
{
    const __m512i paired = _mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(wide, _mm512_set1_epi16(0x1F)), 6),
        _mm512_and_si512(next, _mm512_set1_epi16(0x3F)));
    return _mm512_mask_mov_epi16(wide, leads, paired);
}

// 32 bytes at a time: ASCII and well-formed two-byte characters are widened
// to 16-bit lanes, each lead combined with the byte after it, and the lanes
// of the continuation bytes compressed away.
//
// While a whole block is of these and a byte follows it, blocks are taken
// one after another (a lead as a block's last byte combined with the first
// byte of the next, which must continue it). Elsewhere a block is taken up to
// its first byte of another kind (a wider character, or one no UTF-8 has),
// a lead as the last byte taken left for the next round, and a character
// that begins a block and is none of these goes through the portable loop,
// which gives up at anything ill-formed.
ORVANE_AVX512 std::optional<std::size_t> decodedAvx512(const uint8_t* in, std::size_t n, char16_t* out)
{
    const __m256i continuationBits = _mm256_set1_epi8(static_cast<char>(0xC0));
    const __m256i continuationForm = _mm256_set1_epi8(static_cast<char>(0x80));
    const __m256i lowestLead = _mm256_set1_epi8(static_cast<char>(0xC2));
    const __m256i leadCount = _mm256_set1_epi8(0x1E);
    std::size_t i = 0;
    std::size_t written = 0;
    uint32_t leadBefore = 0; // 1 when the last block ended with a lead
    while (i < n) {
        if (i + 32 < n) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
            const __m512i wide = _mm512_cvtepu8_epi16(bytes);
            const __mmask32 nonAscii = _mm256_movepi8_mask(bytes);
            if ((nonAscii | leadBefore) == 0) {
                _mm512_storeu_si512(out + written, wide);
                written += 32;
                i += 32;
                continue;
            }
            const __mmask32 continuation = _mm256_cmpeq_epi8_mask(_mm256_and_si256(bytes, continuationBits), continuationForm);
            const __mmask32 lead = _mm256_cmplt_epu8_mask(_mm256_sub_epi8(bytes, lowestLead), leadCount);
            if ((nonAscii & ~continuation & ~lead) == 0 && ((lead << 1) | leadBefore) == continuation) {
                const __m512i next = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + 1)));
                const __mmask32 kept = ~continuation;
                _mm512_storeu_si512(out + written, _mm512_maskz_compress_epi16(kept, combined(wide, next, lead)));
                written += static_cast<std::size_t>(_mm_popcnt_u32(kept));
                leadBefore = lead >> 31;
                i += 32;
                continue;
            }
        }
        if (leadBefore != 0) {
            // The lead that ended the last block begins this round.
            --i;
            --written;
            leadBefore = 0;
        }
        const std::size_t left = n - i;
        const __mmask32 inText = left >= 32 ? ~__mmask32{0} : static_cast<__mmask32>(_bzhi_u32(~0u, static_cast<unsigned>(left)));
        const __m256i bytes = _mm256_maskz_loadu_epi8(inText, in + i);
        const __m512i wide = _mm512_cvtepu8_epi16(bytes);
        const __mmask32 nonAscii = _mm256_movepi8_mask(bytes);
        const __mmask32 continuation = _mm256_cmpeq_epi8_mask(_mm256_and_si256(bytes, continuationBits), continuationForm);
        const __mmask32 lead = _mm256_cmplt_epu8_mask(_mm256_sub_epi8(bytes, lowestLead), leadCount);
        const __mmask32 other = nonAscii & ~continuation & ~lead & inText;
        const __mmask32 part = other == 0 ? inText : static_cast<__mmask32>(_blsmsk_u32(other) >> 1);
        const __mmask32 carried = lead & part & ~(part >> 1);
        const __mmask32 leads = lead & part & ~carried;
        const __mmask32 taken = part & ~carried;
        // Each continuation right after a lead, each lead taken right before
        // a continuation: anything else is ill-formed, and so is a lead as
        // the text's last byte.
        if (static_cast<__mmask32>(leads << 1) != (continuation & part) || taken == 0) {
            if (!decodedUpTo(in, n, i + 1, i, out, written))
                return std::nullopt;
            continue;
        }
        const __m512i next = _mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(inText >> 1, in + i + 1));
        const __mmask32 kept = taken & ~continuation;
        const auto count = static_cast<std::size_t>(_mm_popcnt_u32(kept));
        _mm512_mask_storeu_epi16(out + written, _bzhi_u32(~0u, static_cast<unsigned>(count)), _mm512_maskz_compress_epi16(kept, combined(wide, next, leads)));
        written += count;
        i += static_cast<std::size_t>(_mm_popcnt_u32(taken));
    }
    return written;
}

ORVANE_AVX512 void encodedAvx512(const char16_t* units, std::size_t count, Writer& writer)
{
    std::size_t i = 0;
    for (; i + 32 <= count; i += 32)
        writer.putLanes(_mm512_loadu_si512(units + i), ~0u, units + i);
    if (i < count) {
        const __mmask32 lanes = _bzhi_u32(~0u, static_cast<unsigned>(count - i));
        writer.putLanes(_mm512_maskz_loadu_epi16(lanes, units + i), lanes, units + i);
    }
}

} // namespace

std::optional<std::size_t> decoded(std::string_view text, char16_t* out, VectorPath path)
{
    const auto* in = reinterpret_cast<const uint8_t*>(text.data());
    if (path == VectorPath::avx512)
        return decodedAvx512(in, text.size(), out);
    std::size_t i = 0;
    std::size_t written = 0;
    if (!decodedUpTo(in, text.size(), text.size(), i, out, written))
        return std::nullopt;
    return written;
}

std::size_t encoded(const char16_t* units, std::size_t count, char8_t* out, VectorPath path)
{
    Writer writer(out);
    if (path == VectorPath::avx512) {
        encodedAvx512(units, count, writer);
    } else {
        for (std::size_t i = 0; i < count; ++i)
            writer.put(units[i]);
    }
    return writer.finish();
}

} // namespace orvane::Utf8Coding

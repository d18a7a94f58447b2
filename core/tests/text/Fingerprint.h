#pragma once

// One number for many texts, for tests that pin a large output.

#include <cstdint>
#include <string_view>

namespace orvane::test {

// FNV-1a over the bytes of each text, each followed by a zero byte.
struct Fingerprint {
    std::uint64_t value = 0xcbf29ce484222325ULL;

    void add(std::string_view text)
    {
        for (const char c : text)
            value = (value ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
        value = (value ^ 0) * 0x100000001b3ULL;
    }
};

} // namespace orvane::test

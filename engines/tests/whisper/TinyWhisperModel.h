#pragma once

// Tiny multilingual Whisper models in whisper.cpp's ggml format (one layer,
// width 8, about 1.8 MB), written by the tests themselves:
// - writeTinyWhisperModel: random weights, enough to run the real load,
//   prompt, language detection and decode paths; its text is gibberish and
//   it never stops on its own before the token limit.
// - writeScriptedWhisperModel: the decoder set by hand so that, after any
//   prompt and whatever the audio, it says the given words and ends; a
//   dictation on it runs through the real runtime in a fraction of a second.

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane::test {

namespace tiny_whisper {

inline constexpr std::int32_t vocab = 51865, audioCtx = 1500, state = 8, heads = 2, layers = 1, textCtx = 448,
                              mels = 80;
// whisper.cpp's special tokens of a multilingual model with this vocabulary.
inline constexpr std::int32_t endOfText = 50257, noTimestamps = 50363;

// A value chosen for element (row, column) of a named tensor, or none for the
// default (random, or ones for the norms' gains). Rows follow the tensor's
// second dimension, columns its first (whisper.cpp's ne1 and ne0).
using Script = std::function<std::optional<float>(const std::string& name, std::size_t row, std::size_t column)>;

inline void write(const std::filesystem::path& path, const std::vector<std::string>& extraTokens, const Script& script)
{
    std::ofstream out(path, std::ios::binary);
    auto i32 = [&](std::int32_t v) { out.write(reinterpret_cast<const char*>(&v), sizeof v); };
    std::mt19937 random(7);
    std::normal_distribution<float> normal(0.0f, 0.02f);
    // Half precision of small values (no infinities, no rounding care).
    auto half = [](float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        const std::uint16_t sign = static_cast<std::uint16_t>((bits >> 16) & 0x8000u);
        const int exponent = static_cast<int>((bits >> 23) & 0xff) - 127 + 15;
        if (exponent <= 0)
            return sign;
        return static_cast<std::uint16_t>(sign | (exponent << 10) | ((bits >> 13) & 0x3ffu));
    };
    i32(0x67676d6c);
    // ftype 1: matrices and convolutions in f16 (whisper.cpp aborts on f32 convolutions).
    for (auto v : {vocab, audioCtx, state, heads, layers, textCtx, state, heads, layers, mels, 1})
        i32(v);
    i32(mels);
    i32(201);
    for (int i = 0; i < mels * 201; ++i) {
        const float v = (i % 201) == (i / 201) ? 1.0f : 0.0f;
        out.write(reinterpret_cast<const char*>(&v), sizeof v);
    }
    // Byte tokens: every single byte is a token of its own; then the extra ones.
    i32(256 + static_cast<std::int32_t>(extraTokens.size()));
    for (int i = 0; i < 256; ++i) {
        i32(1);
        out.put(static_cast<char>(i));
    }
    for (const std::string& token : extraTokens) {
        i32(static_cast<std::int32_t>(token.size()));
        out.write(token.data(), static_cast<std::streamsize>(token.size()));
    }
    auto tensor = [&](const std::string& name, std::vector<std::int32_t> ne, bool ones = false) {
        const bool f16 = (name.ends_with(".weight") && ne.size() >= 2) || name == "decoder.token_embedding.weight";
        i32(static_cast<std::int32_t>(ne.size()));
        i32(static_cast<std::int32_t>(name.size()));
        i32(f16 ? 1 : 0);
        std::size_t count = 1;
        for (auto n : ne) {
            i32(n);
            count *= static_cast<std::size_t>(n);
        }
        out.write(name.data(), static_cast<std::streamsize>(name.size()));
        const auto columns = static_cast<std::size_t>(ne[0]);
        for (std::size_t i = 0; i < count; ++i) {
            const float drawn = ones ? 1.0f : normal(random);
            const float v = script ? script(name, i / columns, i % columns).value_or(drawn) : drawn;
            if (f16) {
                const std::uint16_t h = half(v);
                out.write(reinterpret_cast<const char*>(&h), sizeof h);
            } else {
                out.write(reinterpret_cast<const char*>(&v), sizeof v);
            }
        }
    };
    auto block = [&](const std::string& prefix, bool cross) {
        tensor(prefix + "mlp_ln.weight", {state}, true);
        tensor(prefix + "mlp_ln.bias", {state});
        tensor(prefix + "mlp.0.weight", {state, 4 * state});
        tensor(prefix + "mlp.0.bias", {4 * state});
        tensor(prefix + "mlp.2.weight", {4 * state, state});
        tensor(prefix + "mlp.2.bias", {state});
        for (const std::string& attn :
            cross ? std::vector<std::string>{"attn", "cross_attn"} : std::vector<std::string>{"attn"}) {
            tensor(prefix + attn + "_ln.weight", {state}, true);
            tensor(prefix + attn + "_ln.bias", {state});
            tensor(prefix + attn + ".query.weight", {state, state});
            tensor(prefix + attn + ".query.bias", {state});
            tensor(prefix + attn + ".key.weight", {state, state});
            tensor(prefix + attn + ".value.weight", {state, state});
            tensor(prefix + attn + ".value.bias", {state});
            tensor(prefix + attn + ".out.weight", {state, state});
            tensor(prefix + attn + ".out.bias", {state});
        }
    };
    tensor("encoder.positional_embedding", {state, audioCtx});
    tensor("encoder.conv1.weight", {3, mels, state});
    tensor("encoder.conv1.bias", {1, state});
    tensor("encoder.conv2.weight", {3, state, state});
    tensor("encoder.conv2.bias", {1, state});
    tensor("encoder.ln_post.weight", {state}, true);
    tensor("encoder.ln_post.bias", {state});
    block("encoder.blocks.0.", false);
    tensor("decoder.positional_embedding", {state, textCtx});
    tensor("decoder.token_embedding.weight", {state, vocab});
    tensor("decoder.ln.weight", {state}, true);
    tensor("decoder.ln.bias", {state});
    block("decoder.blocks.0.", true);
}

} // namespace tiny_whisper

inline void writeTinyWhisperModel(const std::filesystem::path& path)
{
    tiny_whisper::write(path, {}, nullptr);
}

// The words (at most five, each one token, e.g. {"Тихо", " сказано"}) come
// out in this order after the prompt, then the end of text.
//
// How: the decoder's attention adds nothing (zero output projections) and no
// position is embedded, so each step sees only the previous token. The
// tokens of the chain <no timestamps> → word 1 → … → word n → <end of text>
// are embedded along orthogonal zero-mean directions u (rows of an 8 × 8
// Hadamard matrix, scaled by `gain`); the MLP computes M·norm(x) exactly
// (gelu(z) − gelu(−z) = z) with M mapping each token's direction onto the
// next one's, `lead` times stronger than the input, so the final norm points
// at the next token, whose logit (about 32) dwarfs the random rest.
inline void writeScriptedWhisperModel(const std::filesystem::path& path, const std::vector<std::string>& words)
{
    using namespace tiny_whisper;
    if (words.empty() || words.size() > 5)
        throw std::invalid_argument("a scripted Whisper model says one to five words");
    constexpr float gain = 4.0f, lead = 10.0f;
    auto hadamard = [](std::size_t row, std::size_t column) {
        return (__builtin_popcount(static_cast<unsigned>(row & column)) % 2) ? -1.0f : 1.0f;
    };
    // The chain's tokens: <no timestamps>, the words (ids after the 256 byte
    // tokens), <end of text>; token k has direction k + 1 of the Hadamard rows.
    std::vector<std::int32_t> chain{noTimestamps};
    for (std::size_t i = 0; i < words.size(); ++i)
        chain.push_back(256 + static_cast<std::int32_t>(i));
    chain.push_back(endOfText);
    auto directionOf = [&](std::size_t token) -> std::optional<std::size_t> {
        for (std::size_t k = 0; k < chain.size(); ++k)
            if (static_cast<std::size_t>(chain[k]) == token)
                return k + 1;
        return std::nullopt;
    };
    // M = lead · gain / 8 · Σ u_next u_previousᵀ over the chain's steps.
    std::array<std::array<float, state>, state> next{};
    for (std::size_t k = 0; k + 1 < chain.size(); ++k)
        for (std::size_t o = 0; o < state; ++o)
            for (std::size_t j = 0; j < state; ++j)
                next[o][j] += lead * gain / 8.0f * hadamard(k + 2, o) * hadamard(k + 1, j);

    const std::string d = "decoder.blocks.0.";
    tiny_whisper::write(
        path, words, [&](const std::string& name, std::size_t row, std::size_t column) -> std::optional<float> {
            if (name == "decoder.positional_embedding" || name == "decoder.ln.bias" || name == d + "mlp_ln.bias"
                || name == d + "mlp.0.bias" || name == d + "mlp.2.bias" || name == d + "attn.out.weight"
                || name == d + "attn.out.bias" || name == d + "cross_attn.out.weight"
                || name == d + "cross_attn.out.bias")
                return 0.0f;
            if (name == "decoder.token_embedding.weight") {
                if (const auto direction = directionOf(row))
                    return gain * hadamard(*direction, column);
                return std::nullopt;
            }
            if (name == d + "mlp.0.weight") { // hidden unit `row` of input `column`: +x, then −x
                if (row < state)
                    return row == column ? 1.0f : 0.0f;
                if (row < 2 * state)
                    return row - state == column ? -1.0f : 0.0f;
                return 0.0f;
            }
            if (name == d + "mlp.2.weight") { // output `row` of hidden unit `column`
                if (column < state)
                    return next[row][column];
                if (column < 2 * state)
                    return -next[row][column - state];
                return 0.0f;
            }
            return std::nullopt;
        });
}

} // namespace orvane::test

#pragma once

// Tiny multilingual Whisper models in whisper.cpp's ggml format (one layer,
// about 2 MB), written by the tests themselves:
//
// - writeTinyWhisperModel: random weights (width 8). Runs the real load,
//   prompt, language detection and decode paths; its text is gibberish and a
//   decode goes on until its token limit, so callers shorten the decode.
// - writeScriptedTinyWhisperModel: a decoder whose next token depends only on
//   the current one (attention outputs are zero, positions carry nothing), and
//   whose feed-forward layer maps the start of transcript to "en" and
//   <|notimestamps|> through " world" to the end of text. Whatever it hears
//   it answers tinyWhisperText at once, with near-certain tokens, so the
//   application's own decode settings (fallback decodes, thresholds, no token
//   limit) end within a second. On a busy machine, run it with
//   OMP_WAIT_POLICY=passive: whisper.cpp's four spinning OpenMP threads
//   otherwise stretch each decode to seconds.

#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace orvane::test {

// What the scripted model decodes from any audio (before sentence casing).
inline constexpr const char* tinyWhisperText = "world";

// Whether a transcript holds the scripted model's word, however the engine
// cased and ended its text.
inline bool holdsTinyWhisperText(const std::string& text)
{
    std::string lower;
    for (const char c : text)
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return lower.find(tinyWhisperText) != std::string::npos;
}

namespace detail {

// Values of a tensor given by a script; none: random.
using TinyWhisperValues
    = std::function<std::optional<std::vector<float>>(const std::string& name, const std::vector<std::int32_t>& ne)>;

inline void writeTinyWhisper(const std::filesystem::path& path, std::int32_t state, const TinyWhisperValues& script)
{
    const std::int32_t vocab = 51865, audioCtx = 1500, heads = 2, layers = 1, textCtx = 448, mels = 80;
    std::ofstream out(path, std::ios::binary);
    auto i32 = [&](std::int32_t v) { out.write(reinterpret_cast<const char*>(&v), sizeof v); };
    std::mt19937 random(7);
    std::normal_distribution<float> normal(0.0f, 0.02f);
    // Half precision of small normal values (no infinities, no rounding care).
    auto half = [](float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        const std::uint16_t sign = static_cast<std::uint16_t>((bits >> 16) & 0x8000u);
        const int exponent = static_cast<int>((bits >> 23) & 0xff) - 127 + 15;
        if (exponent <= 0)
            return sign;
        return static_cast<std::uint16_t>(sign | (exponent << 10) | ((bits >> 13) & 0x3ffu));
    };
    auto write = [&](float v, bool f16) {
        if (f16) {
            const std::uint16_t h = half(v);
            out.write(reinterpret_cast<const char*>(&h), sizeof h);
        } else {
            out.write(reinterpret_cast<const char*>(&v), sizeof v);
        }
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
    // Byte tokens: every single byte is a token of its own.
    i32(256);
    for (int i = 0; i < 256; ++i) {
        i32(1);
        out.put(static_cast<char>(i));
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
        if (const auto values = script ? script(name, ne) : std::nullopt) {
            for (std::size_t i = 0; i < count; ++i)
                write(i < values->size() ? (*values)[i] : 0.0f, f16);
            return;
        }
        for (std::size_t i = 0; i < count; ++i)
            write(ones ? 1.0f : normal(random), f16);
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

} // namespace detail

inline void writeTinyWhisperModel(const std::filesystem::path& path)
{
    detail::writeTinyWhisper(path, 8, {});
}

inline void writeScriptedTinyWhisperModel(const std::filesystem::path& path)
{
    constexpr std::int32_t state = 16;
    // Token ids of a multilingual model with 99 languages.
    constexpr int eot = 50257, sot = 50258, english = 50259, noTimestamps = 50363;
    // Each token of the script has a direction of its own: a row of a 16×16
    // Hadamard matrix but the first, so all are orthogonal and of zero mean
    // (layer norms keep them as they are).
    const std::map<int, int> direction{{sot, 1}, {english, 2}, {noTimestamps, 3}, {' ', 4}, {'w', 5}, {'o', 6},
        {'r', 7}, {'l', 8}, {'d', 9}, {eot, 10}};
    const std::vector<std::pair<int, int>> next{
        {sot, english}, {noTimestamps, ' '}, {' ', 'w'}, {'w', 'o'}, {'o', 'r'}, {'r', 'l'}, {'l', 'd'}, {'d', eot}};
    auto unit = [&](int token) {
        std::array<float, state> v{};
        const int row = direction.at(token);
        for (int i = 0; i < state; ++i)
            v[static_cast<std::size_t>(i)]
                = (__builtin_popcount(static_cast<unsigned>(row & i)) % 2 ? -1.0f : 1.0f) / 4;
        return v;
    };
    // A token's embedding is 8 × its direction; a layer norm makes 4 × its direction of it.
    constexpr float embedding = 8, detect = 3, push = 10;
    constexpr std::int32_t hidden = 4 * state;

    detail::writeTinyWhisper(path, state,
        [&](const std::string& name, const std::vector<std::int32_t>&) -> std::optional<std::vector<float>> {
            if (!name.starts_with("decoder."))
                return std::nullopt;
            if (name == "decoder.token_embedding.weight") {
                std::vector<float> values(static_cast<std::size_t>(state) * 51865);
                for (const auto& [token, row] : direction) {
                    const auto v = unit(token);
                    for (int i = 0; i < state; ++i)
                        values[static_cast<std::size_t>(token * state + i)]
                            = embedding * v[static_cast<std::size_t>(i)];
                }
                return values;
            }
            if (name == "decoder.ln.weight" || name == "decoder.blocks.0.mlp_ln.weight")
                return std::vector<float>(state, 1.0f);
            // Hidden unit j fires (pre-activation +6) only on the j-th scripted
            // token, and writes 60 × the direction of the token that follows it.
            if (name == "decoder.blocks.0.mlp.0.weight") {
                std::vector<float> values(static_cast<std::size_t>(state * hidden));
                for (std::size_t j = 0; j < next.size(); ++j) {
                    const auto v = unit(next[j].first);
                    for (int i = 0; i < state; ++i)
                        values[j * state + static_cast<std::size_t>(i)] = detect * v[static_cast<std::size_t>(i)];
                }
                return values;
            }
            if (name == "decoder.blocks.0.mlp.0.bias") {
                std::vector<float> values(hidden, -10.0f);
                for (std::size_t j = 0; j < next.size(); ++j)
                    values[j] = -2 * detect;
                return values;
            }
            if (name == "decoder.blocks.0.mlp.2.weight") {
                std::vector<float> values(static_cast<std::size_t>(state * hidden));
                for (std::size_t j = 0; j < next.size(); ++j) {
                    const auto v = unit(next[j].second);
                    for (int i = 0; i < state; ++i)
                        values[static_cast<std::size_t>(i * hidden) + j] = push * v[static_cast<std::size_t>(i)];
                }
                return values;
            }
            // Zero: positions, biases of the layer norms and the projection, and
            // what attention adds to the residual stream (so the audio is not heard).
            if (name == "decoder.positional_embedding" || name.ends_with("ln.bias") || name.ends_with("mlp.2.bias")
                || name.ends_with(".out.weight") || name.ends_with(".out.bias"))
                return std::vector<float>{};
            return std::nullopt;
        });
}

} // namespace orvane::test

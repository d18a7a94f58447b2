#pragma once

// Writes a tiny multilingual Whisper model in whisper.cpp's ggml format with
// random weights (one layer, width 8, about 1.8 MB): enough to run the real
// load, prompt, language detection and decode paths; its text is gibberish.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace orvane::test {

inline void writeTinyWhisperModel(const std::filesystem::path& path)
{
    const std::int32_t vocab = 51865, audioCtx = 1500, state = 8, heads = 2, layers = 1, textCtx = 448, mels = 80;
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
    auto floats = [&](std::size_t n, bool ones, bool f16) {
        for (std::size_t i = 0; i < n; ++i) {
            const float v = ones ? 1.0f : normal(random);
            if (f16) {
                const std::uint16_t h = half(v);
                out.write(reinterpret_cast<const char*>(&h), sizeof h);
            } else {
                out.write(reinterpret_cast<const char*>(&v), sizeof v);
            }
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
        floats(count, ones, f16);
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

} // namespace orvane::test

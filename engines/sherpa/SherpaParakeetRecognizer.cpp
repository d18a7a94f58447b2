/*
 * Wraps one sherpa-onnx offline transducer for Parakeet. The constructor builds the recogniser
 * from a model folder. recognize runs each clip on its own stream under a mutex and reads the text
 * out of the result JSON.
 */
#include "engines/sherpa/SherpaParakeetRecognizer.h"

#include <cstring>
#include <string_view>

#include "core/common/Json.h"
#include "core/common/OrvaneError.h"
#include "engines/models/ParakeetModels.h"
#include "engines/sherpa/SherpaOnnxLibrary.h"

namespace orvane {

SherpaParakeetRecognizer::SherpaParakeetRecognizer(const std::filesystem::path& folder, int threads)
{
    // Held in locals because the config keeps only their c_str pointers, which must stay valid
    // until CreateOfflineRecognizer returns.
    const std::string encoder = (folder / ParakeetModels::encoder).string();
    const std::string decoder = (folder / ParakeetModels::decoder).string();
    const std::string joiner = (folder / ParakeetModels::joiner).string();
    const std::string tokens = (folder / ParakeetModels::tokens).string();
    SherpaOnnxOfflineRecognizerConfig config;
    // Zeroing leaves every model family other than the transducer, and every option not set below,
    // as null or 0 for the library to read.
    std::memset(&config, 0, sizeof config);
    config.feat_config.sample_rate = 16000;
    // Parakeet TDT v3 hears 128 mel bands (a model may also say so in its metadata).
    config.feat_config.feature_dim = 128;
    config.model_config.transducer.encoder = encoder.c_str();
    config.model_config.transducer.decoder = decoder.c_str();
    config.model_config.transducer.joiner = joiner.c_str();
    config.model_config.tokens = tokens.c_str();
    config.model_config.num_threads = threads;
    config.model_config.provider = "cpu";
    config.model_config.model_type = "nemo_transducer";
    config.decoding_method = "greedy_search";
    // An exception from the library or its loading counts as a refused model, the same as a null
    // handle, and leaves recognizer_ null for the destructor.
    try {
        recognizer_ = sherpa::sherpaOnnx().CreateOfflineRecognizer(&config);
    } catch (const std::exception&) {
        recognizer_ = nullptr;
    }
    if (!recognizer_)
        throw OrvaneError::modelNotInstalled("Parakeet v3");
}

SherpaParakeetRecognizer::~SherpaParakeetRecognizer()
{
    if (recognizer_)
        sherpa::sherpaOnnx().DestroyOfflineRecognizer(recognizer_);
}

std::string SherpaParakeetRecognizer::recognize(std::span<const float> samples, const std::optional<std::string>&)
{
    // Serialises calls, since all of them share one recogniser handle.
    std::lock_guard lock(mutex_);
    const SherpaOnnxOfflineStream* stream = nullptr;
    std::string text;
    try {
        // A new stream per call gives each clip a fresh decoder state; the language argument is
        // ignored.
        stream = sherpa::sherpaOnnx().CreateOfflineStream(recognizer_);
        if (!stream)
            throw OrvaneError::engineUnavailable("Parakeet: поток не создан");
        sherpa::sherpaOnnx().AcceptWaveformOffline(stream, 16000, samples.data(), static_cast<int32_t>(samples.size()));
        sherpa::sherpaOnnx().DecodeOfflineStream(recognizer_, stream);
        const char* json = sherpa::sherpaOnnx().GetOfflineStreamResultAsJson(stream);
        if (json) {
            // The JSON is parsed before it is released. A null, unparsable or non-object result,
            // or one without "text", leaves the text empty.
            const auto value = json::tryParse(std::string_view(json));
            sherpa::sherpaOnnx().DestroyOfflineStreamResultJson(json);
            if (value && value->is_object())
                text = json::optionalString(*value, "text").value_or("");
        }
    } catch (const OrvaneError&) {
        // Each failure path destroys the stream first. OrvaneErrors pass through unchanged, and
        // any other exception becomes engineUnavailable.
        if (stream)
            sherpa::sherpaOnnx().DestroyOfflineStream(stream);
        throw;
    } catch (const std::exception& error) {
        if (stream)
            sherpa::sherpaOnnx().DestroyOfflineStream(stream);
        throw OrvaneError::engineUnavailable(std::string("Parakeet не сработал (") + error.what() + ")");
    }
    sherpa::sherpaOnnx().DestroyOfflineStream(stream);
    return text;
}

} // namespace orvane

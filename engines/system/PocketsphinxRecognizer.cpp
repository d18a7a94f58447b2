/*
 * Wraps one pocketsphinx decoder behind IncrementalRecognizer and loads libpocketsphinx at run
 * time. sphinx() opens the library once and resolves a fixed set of functions into a struct of
 * pointers that every method calls through. The constructor builds a configuration and a decoder
 * from a model's paths and saves the decoder's starting cepstral mean. startStream() restores that
 * mean so a reused decoder starts from the model's estimate instead of the last recording's.
 * factory() wraps model lookup and construction in a RecognizerShelf so each locale's decoder is
 * reused.
 */
#include "engines/system/PocketsphinxRecognizer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include <pocketsphinx.h>
#include <sphinxbase/cmn.h>
#include <sphinxbase/feat.h>

#include "core/common/OrvaneError.h"
#include "core/common/SharedLibrary.h"
#include "engines/system/RecognizerShelf.h"

namespace orvane {

namespace {

// initialMean_ is a vector of float whose data is passed to cmn_live_set, which takes mfcc_t
// values; this only works when the two types are the same.
static_assert(std::is_same_v<mfcc_t, float>, "the saved channel estimate is kept as floats");

// pocketsphinx (with sphinxbase, which it brings) is opened when the first
// model loads, not linked: a process that never uses the built-in engine
// never maps it. Its functions keep their names: `sphinx().ps_init(...)`.
#define ORVANE_POCKETSPHINX_FUNCTIONS(F)                                                                     \
    F(cmd_ln_init)                                                                                           \
    F(cmd_ln_free_r)                                                                                         \
    F(cmn_live_set)                                                                                          \
    F(ps_args)                                                                                               \
    F(ps_init)                                                                                               \
    F(ps_free)                                                                                               \
    F(ps_get_feat)                                                                                           \
    F(ps_start_stream)                                                                                       \
    F(ps_start_utt)                                                                                          \
    F(ps_process_raw)                                                                                        \
    F(ps_get_in_speech)                                                                                      \
    F(ps_get_hyp)                                                                                            \
    F(ps_end_utt)

struct Pocketsphinx {
// Each listed function becomes a pointer field of its own exact type, null until looked up.
#define ORVANE_POCKETSPHINX_FIELD(name) decltype(&::name) name = nullptr;
    ORVANE_POCKETSPHINX_FUNCTIONS(ORVANE_POCKETSPHINX_FIELD)
#undef ORVANE_POCKETSPHINX_FIELD
};

// Throws engineUnavailable when the library cannot be opened or lacks a function.
const Pocketsphinx& sphinx()
{
    // Opened on the first call only; function-local statics are initialised once even when several
    // threads call at the same time.
    static SharedLibrary library("libpocketsphinx.so.3");
    static const Pocketsphinx functions = [] {
        Pocketsphinx found;
// Looks each name up with its declared type, so the pointer types follow the library header's
// signatures.
#define ORVANE_POCKETSPHINX_LOOKUP(name) found.name = library.function<decltype(::name)>(#name);
        ORVANE_POCKETSPHINX_FUNCTIONS(ORVANE_POCKETSPHINX_LOOKUP)
#undef ORVANE_POCKETSPHINX_LOOKUP
        return found;
    }();
    // Checked on every call, so a library that failed to open throws engineUnavailable each time
    // and the function table is never returned.
    if (const std::string problem = library.problem(); !problem.empty())
        throw OrvaneError::engineUnavailable("Распознавание Linux недоступно: " + problem);
    return functions;
}

cmn_t* liveCMN(ps_decoder_t* decoder)
{
    // The live cepstral mean normalisation state sits in the decoder's feature computer; this
    // returns null when the decoder has none.
    feat_t* feat = sphinx().ps_get_feat(decoder);
    return feat ? feat->cmn_struct : nullptr;
}

} // namespace

PocketsphinxRecognizer::PocketsphinxRecognizer(const PocketsphinxModel& model)
{
    const std::string hmm = model.acoustic.string();
    const std::string lm = model.languageModel.string();
    const std::string dict = model.dictionary.string();
    const Pocketsphinx& ps = sphinx();
    // Arguments are name/value pairs ended by nullptr, and TRUE makes the parse strict. The
    // decoder's log goes to /dev/null.
    config_ = ps.cmd_ln_init(nullptr, ps.ps_args(), TRUE, "-hmm", hmm.c_str(), "-lm", lm.c_str(), "-dict", dict.c_str(),
        "-logfn", "/dev/null", nullptr);
    if (!config_)
        throw OrvaneError::engineUnavailable("Распознавание Linux недоступно: настройки pocketsphinx не приняты.");
    decoder_ = ps.ps_init(config_);
    // A constructor that throws runs no destructor, so the configuration is freed here and the
    // pointer cleared.
    if (!decoder_) {
        ps.cmd_ln_free_r(config_);
        config_ = nullptr;
        throw OrvaneError::engineUnavailable("Распознавание Linux недоступно: модель " + hmm + " не загрузилась.");
    }
    // The channel estimate a new stream starts from.
    if (const cmn_t* cmn = liveCMN(decoder_))
        initialMean_.assign(cmn->cmn_mean, cmn->cmn_mean + cmn->veclen);
}

PocketsphinxRecognizer::~PocketsphinxRecognizer()
{
    if (decoder_)
        sphinx().ps_free(decoder_);
    if (config_)
        sphinx().cmd_ln_free_r(config_);
}

void PocketsphinxRecognizer::start()
{
    // A negative return is pocketsphinx's failure. inUtterance_ is set only once the utterance has
    // begun, so end() skips an utterance that never started.
    if (sphinx().ps_start_utt(decoder_) < 0)
        throw OrvaneError::engineUnavailable("Распознавание Linux не сработало (начало фразы).");
    inUtterance_ = true;
}

void PocketsphinxRecognizer::process(std::span<const float> samples)
{
    std::vector<int16> pcm(samples.size());
    std::transform(samples.begin(), samples.end(), pcm.begin(), [](float s) {
        // Non-finite samples become 0 and the rest are clamped to [-1, 1] before scaling: 0.5
        // gives lround(16383.5) = 16384, 1.5 gives 32767, and -1 gives -32767.
        const float clamped = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
        return static_cast<int16>(std::lround(clamped * 32767.0f));
    });
    // The two FALSE flags let the search run on this audio and mark it as part of an utterance
    // rather than a whole one.
    if (sphinx().ps_process_raw(decoder_, pcm.data(), pcm.size(), FALSE, FALSE) < 0)
        throw OrvaneError::engineUnavailable("Распознавание Linux не сработало (обработка звука).");
}

bool PocketsphinxRecognizer::inSpeech() const
{
    return sphinx().ps_get_in_speech(decoder_) != 0;
}

std::string PocketsphinxRecognizer::hypothesis()
{
    int32 score = 0;
    const char* text = sphinx().ps_get_hyp(decoder_, &score);
    // pocketsphinx gives null when it has no hypothesis, and that becomes an empty string. The
    // score is filled in but not used.
    return text ? std::string(text) : std::string();
}

void PocketsphinxRecognizer::end()
{
    // Ending twice, or without a start, does nothing. The flag is cleared before the call so a
    // failing end is not retried.
    if (!inUtterance_)
        return;
    inUtterance_ = false;
    if (sphinx().ps_end_utt(decoder_) < 0)
        throw OrvaneError::engineUnavailable("Распознавание Linux не сработало (конец фразы).");
}

void PocketsphinxRecognizer::startStream()
{
    if (sphinx().ps_start_stream(decoder_) < 0)
        throw OrvaneError::engineUnavailable("Распознавание Linux не сработало (начало записи).");
    // The estimate of the last recording's channel (its cepstral mean) would
    // colour the start of this one: it starts from the model's own again.
    cmn_t* cmn = liveCMN(decoder_);
    // The saved mean is restored only when its length matches the current vector length; otherwise
    // the stream keeps the mean pocketsphinx has.
    if (cmn && initialMean_.size() == static_cast<std::size_t>(cmn->veclen))
        sphinx().cmn_live_set(cmn, initialMean_.data());
}

RecognizerFactory PocketsphinxRecognizer::factory(std::vector<std::filesystem::path> folders)
{
    // Loading a model takes seconds: it stays loaded between dictations.
    return RecognizerShelf::keeping(
        [folders = std::move(folders)](const std::string& locale) -> std::unique_ptr<IncrementalRecognizer> {
            // find() rejects both locales outside the table and incomplete model folders, and both
            // are reported as not installed.
            const auto model = SystemSpeechModels::find(locale, folders);
            if (!model)
                throw OrvaneError::modelNotInstalled("Linux — " + locale);
            return std::make_unique<PocketsphinxRecognizer>(*model);
        });
}

} // namespace orvane

#pragma once

// The system recogniser on pocketsphinx: owns one decoder and its
// configuration and frees them once.

#include <memory>
#include <vector>

#include "engines/system/IncrementalRecognizer.h"
#include "engines/system/SystemSpeechModels.h"

struct ps_decoder_s;
struct cmd_ln_s;

namespace orvane {

class PocketsphinxRecognizer final : public IncrementalRecognizer {
public:
    // Loads the model; throws OrvaneError engineUnavailable when pocketsphinx
    // refuses it. Its log goes nowhere.
    explicit PocketsphinxRecognizer(const PocketsphinxModel& model);
    ~PocketsphinxRecognizer() override;
    PocketsphinxRecognizer(const PocketsphinxRecognizer&) = delete;
    PocketsphinxRecognizer& operator=(const PocketsphinxRecognizer&) = delete;

    void start() override;
    void process(std::span<const float> samples) override;
    bool inSpeech() const override;
    std::string hypothesis() override;
    void end() override;
    void startStream() override;

    // A factory over the models installed in the folders searched:
    // modelNotInstalled ("Linux — <locale>") when a locale has none. Each
    // locale's model stays loaded between uses while the factory lives.
    static RecognizerFactory factory(std::vector<std::filesystem::path> folders = SystemSpeechModels::searchFolders());

private:
    cmd_ln_s* config_ = nullptr;
    ps_decoder_s* decoder_ = nullptr;
    bool inUtterance_ = false;
    std::vector<float> initialMean_;
};

} // namespace orvane

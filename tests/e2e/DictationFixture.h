#pragma once

// One dictation road through the application binary on the private desktop:
// the application is started fresh with the road's settings, the target's
// line field has the focus, and the stand-in OpenAI service expects the
// spoken phrase. After every road the application is stopped by process id
// and its log must hold no API key.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/history/HistoryRecord.h"
#include "core/settings/AppSettings.h"
#include "core/tests/support/TempFolder.h"
#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/FakeTranscriptionService.h"
#include "tests/e2e/OrvaneApp.h"
#include "tests/e2e/Phrase.h"

namespace orvane::e2e {

class DictationFixture : public E2EFixture {
protected:
    // X key code of F6, the hotkey of the settings the roads start from.
    static constexpr unsigned xF6 = 72;
    // What the stand-in service answers.
    static inline const std::string sentence = "Проверка связи: диктовка дошла до поля.";

    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Starts the application with these settings and waits until it holds F6.
    void launch(const AppSettings& settings, const OrvaneApp::Environment& environment = {});
    // Waits until the recorder of a new take gets its first sound.
    bool recorderListens() { return app->waitUntilListening(60); }
    // Holds F6 while the phrase is spoken into the microphone.
    void holdAndSpeak();
    // Speaks the phrase and rests a moment, as a speaker does before letting
    // go: the sound still on its way through the sound server gets in.
    void speakAndRest();
    // Stops the dictation of this round (1, 2, …) with F6 held while the
    // answer comes back and, as long as nothing is stored before the key is
    // up, two seconds more (a slow finger on a loaded machine); then lets go.
    void stopHoldingThroughTheAnswer(std::size_t round);
    // Says the phrase into the microphone on a thread of its own.
    std::future<bool> speakLater();
    // Waits until the focused field holds the text.
    bool fieldShows(const std::string& text, double seconds = 60);
    // Saves the screen under the artefacts as "<test>-<name>.png".
    void screenshot(const std::string& name);

    // The newest record that satisfies `wanted`, once there is one.
    static std::optional<HistoryRecord> recordWhere(
        const std::function<bool(const HistoryRecord&)>& wanted, double seconds = 60);
    // The newest record once one holds the sentence.
    static std::optional<HistoryRecord> recordOfTheSentence(double seconds = 60);
    // Whether the record's audio file is in the history's sessions folder.
    static bool audioKept(const HistoryRecord& record);
    // Every record the application stored, and every audio file it kept.
    static std::size_t recordCount();
    static std::size_t audioFileCount();

    // Exactly one upload, as the service expects it, with the stored key.
    void expectOneGoodUpload();
    // The Qt key presses the target saw since the last command to it.
    std::vector<std::string> keysSeen();
    // Makes the scripted tiny Whisper model the installed "whisper-small".
    static void installScriptedWhisper();
    // Whether a text is the scripted model's word, whatever its case.
    static bool isScriptedWord(const std::string& text);
    // The application identifier the application gives the target (for a
    // per-application override), read as the application reads it.
    static std::string targetAppID();

    // The phrase's folder serves every suite of the binary; removed at its exit.
    static inline std::unique_ptr<test::TempFolder> folder;
    static inline std::optional<Phrase> phrase;
    FakeTranscriptionService service{sentence};
    std::unique_ptr<OrvaneApp> app;
};

} // namespace orvane::e2e

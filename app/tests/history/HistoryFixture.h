/*
 * Builds the HistoryServices that a HistoryViewModel needs from the fixture's own members, so
 * tests can read back every effect: reprocessing requests and their completions, the length of
 * each played clip, copied texts, opened folders, and the recent records the view model publishes.
 * The history queue runs each task inline unless holdQueue is set, which lets a test choose when
 * background work finishes and in what order. A test makes records with make, can give one a WAV
 * file with giveAudio, and stores it with add before a view model reads it. Members are declared
 * in dependency order: the store needs the folder, and the settings need the defaults and the main
 * scheduler.
 */
#pragma once

// A history view model over a real history store in a temporary folder, with
// a manual main scheduler, an inline history queue and fakes for the dictation
// controller and the sound output.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "app/history/HistoryViewModel.h"
#include "core/engine/WAVEncoder.h"
#include "core/tests/support/TempFolder.h"

namespace orvane::history::test {

// Records each reprocess request as a Call and keeps its completion in pending, so the run ends
// only when the test calls finish. isIdle reports the public idle flag as it is.
class FakeReprocessing final : public Reprocessing {
public:
    struct Call {
        Uuid record;
        std::size_t samples = 0; // 0: text only
        std::optional<std::string> engineID;
        std::optional<std::string> modeName;
    };
    bool isIdle() const override { return idle; }
    void reprocess(const HistoryRecord& record, AudioClip clip, std::optional<std::string> engineID,
        std::optional<Mode> mode, std::function<void()> done) override
    {
        // Only the clip's sample count and the mode's name are kept, so tests compare calls
        // without the audio or the whole Mode. A missing mode is recorded as nullopt.
        calls.push_back({record.id, clip.samples.size(), std::move(engineID),
            mode ? std::optional(mode->name) : std::nullopt});
        pending.push_back(std::move(done));
    }
    void reprocessText(const HistoryRecord& record, const Mode& mode, std::function<void()> done) override
    {
        // A text-only run is recorded with zero samples and no engine, which is how a test tells
        // it from an audio run.
        calls.push_back({record.id, 0, std::nullopt, mode.name});
        pending.push_back(std::move(done));
    }
    // Ends the runs asked for.
    void finish()
    {
        // The list is moved out before any callback runs, so a completion that starts another run
        // adds to a fresh pending list and is not called in this pass.
        auto ending = std::move(pending);
        // A moved-from vector is only in a valid but unspecified state, so clearing it makes
        // pending empty before callbacks push to it.
        pending.clear();
        for (auto& done : ending)
            done();
    }

    bool idle = true;
    std::vector<Call> calls;
    std::vector<std::function<void()>> pending;
};

class FakePlayer final : public ClipPlayer {
public:
    // Only the length of each clip is kept. The second argument is ignored.
    void play(std::vector<float> samples, double) override { played.push_back(samples.size()); }
    // Counts stop calls, so a test can check that playback was stopped.
    void stop() override { ++stops; }
    std::vector<std::size_t> played;
    int stops = 0;
};

class HistoryFixture : public ::testing::Test {
protected:
    HistoryFixture()
    {
        // Every test starts with the built-in modes as the configured mode list.
        settings.update([](AppSettings& s) { s.modes.list = Mode::builtins(); });
    }

    // Each call builds a new set of lambdas that capture this and refer to the fixture's members,
    // so the fixture must outlive any view model made from them.
    HistoryServices services()
    {
        return HistoryServices{
            .store = store,
            .settings = settings,
            .ui = ui,
            .main = main,
            .reprocessing = reprocessing,
            .player = player,
            .historyQueue =
                [this](Task task) {
                    // While holdQueue is set, the order in which heldTasks are later run is the
                    // order in which their answers arrive.
                    if (holdQueue)
                        heldTasks.push_back(std::move(task));
                    else
                        task();
                },
            .setRecent =
                [this](std::vector<HistoryRecord> records) {
                    // The published list replaces recent first, so each observer reads the new
                    // records when it is notified in registration order.
                    recent = std::move(records);
                    for (auto& observer : recentObservers)
                        observer();
                },
            .observeRecent =
                [this](std::function<void()> observer) {
                    recentObservers.push_back(std::move(observer));
                    // The index is taken right after the push, so the returned canceller refers to
                    // this observer's own slot.
                    const std::size_t at = recentObservers.size() - 1;
                    // Cancelling puts a no-op in the slot instead of erasing it, so the indices
                    // held by other cancellers stay valid.
                    return std::function<void()>([this, at] { recentObservers[at] = [] {}; });
                },
            .usableEngines = [] { return std::vector<std::string>{"local.parakeet.v3"}; },
            .engineName = [](const std::string&) { return std::nullopt; },
            .copyText = [this](const std::string& text) { copied.push_back(text); },
            .openFolder = [this](const std::filesystem::path& folder) { opened.push_back(folder); },
        };
    }

    // The record is taken by value and returned unchanged, so the test keeps its id and fields for
    // later lookups.
    HistoryRecord add(HistoryRecord record)
    {
        store.add(record);
        return record;
    }
    // Builds an inserted record with a fresh random id, the fixed engine, and the name and id of
    // the clean mode.
    HistoryRecord make(Date date, std::string finalText, std::string rawText = {})
    {
        HistoryRecord r;
        r.id = Uuid::random();
        r.date = date;
        r.finalText = std::move(finalText);
        // An empty rawText means the raw text is the same as the final text.
        r.rawText = rawText.empty() ? r.finalText : std::move(rawText);
        r.engineID = "local.parakeet.v3";
        r.modeName = Mode::clean().name;
        r.modeID = Mode::clean().id;
        r.inserted = true;
        return r;
    }
    // Gives the record an audio file of `samples` samples in the store's folder.
    void giveAudio(HistoryRecord& record, std::size_t samples)
    {
        // The file name comes from the record's id, so each record gets its own file. Only the
        // caller's record gains audioFile, so give the audio before passing the record to add.
        record.audioFile = record.id.string() + ".wav";
        AudioClip clip;
        // Every sample is set to the same level of 0.1.
        clip.samples.assign(samples, 0.1f);
        const auto bytes = WAVEncoder::encode(clip);
        // The bytes are written into the store's audio directory under that name. The temporary
        // ofstream closes at the end of the statement.
        std::ofstream(store.audioDirectory() / *record.audioFile, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    orvane::test::TempFolder folder;
    // Declared after folder, because members are built in declaration order and the store is
    // opened on the folder's path.
    HistoryStore store{folder.path()};
    DefaultsStore defaults;
    ManualScheduler main;
    // While set, the history queue keeps its tasks in `heldTasks` instead of
    // running them at once.
    bool holdQueue = false;
    std::vector<Task> heldTasks;
    // Declared after defaults and main, both of which it is given.
    SettingsStore settings{defaults, main};
    ui::HistoryUIState ui;
    FakeReprocessing reprocessing;
    FakePlayer player;
    // The root model's recent records as the view model last set them.
    std::vector<HistoryRecord> recent;
    // Observers are kept in registration order. A cancelled observer stays as a no-op, so later
    // indices don't shift.
    std::vector<std::function<void()>> recentObservers;
    std::vector<std::string> copied;
    std::vector<std::filesystem::path> opened;
};

} // namespace orvane::history::test

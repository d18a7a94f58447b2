/*
 * Builds a DictationController over shared fakes, with a fixed settings profile and a focused text
 * field in an application called Editor, and swaps its processor for one that only queues each job
 * with its stop token. Tests then drive it through handle, or start and stop, advance the manual
 * clock, and read the fakes, the sounds list, the queued jobs and the focus counters. The focus
 * hooks read fields a test may change at any time, so focus at start and focus at a later check
 * can be set apart.
 */
#pragma once

// The controller under test over fakes, in virtual time: shared by the tests
// of starting and stopping and of what is watched while recording.

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "app/tests/dictation/DictationFakes.h"
#include "app/tests/dictation/RoadFixture.h"
#include "app/tests/dictation/LogCapture.h"
#include "core/queries/SettingsQueries.h"
#include "core/tests/support/TempFolder.h"

namespace orvane::test {

using Phase = OverlayModel::Phase;
using State = DictationState;

inline FocusContext editorField()
{
    FocusContext c;
    c.pid = 100;
    c.appName = "Editor";
    c.bundleID = "org.example.editor";
    c.isTextInput = true;
    return c;
}

class DictationTest : public ::testing::Test {
protected:
    DictationTest()
    {
        host.folder = folder.path();
        host.stored.general.playSounds = true;
        host.stored.audio.playback = PlaybackAction::lower;
        host.stored.audio.boostMic = true;
        host.stored.audio.boostTarget = 0.8;
        host.stored.modes.autoByApp = false;
        host.stored.hotkeys.main = HotkeySpec(ModifierKey::rightOption);
        focusNow = editorField();
        DictationDeps deps;
        deps.recorder = recorder;
        deps.effects = effects;
        // Each capture of focus at start is counted, so tests can check how often it was taken.
        deps.focus = [this] {
            ++focusCaptures;
            return atStart;
        };
        deps.focusNow = [this] {
            // Each check of current focus moves the virtual clock by focusCheckCost, so a test can
            // make the check take time.
            main.manualClock().advance(focusCheckCost);
            return focusNow;
        };
        deps.playSound = [this](std::string_view name, float volume) {
            // Every sound must play at 0.35 volume; the names are kept in order so tests can check
            // the last one.
            EXPECT_FLOAT_EQ(volume, 0.35f);
            sounds.emplace_back(name);
        };
        deps.audioQueue = std::make_shared<InlineAudioQueue>();
        deps.inserter = inserter;
        deps.clipboard = clipboard;
        controller = std::make_unique<DictationController>(host, overlay, std::move(deps), main);
        // Jobs are kept rather than run, so a test can inspect the job and whether its stop token
        // was asked to stop.
        controller->setProcessor([this](Job job, std::stop_token stop) {
            jobs.push_back(std::move(job));
            processingStop = stop;
        });
    }

    const Mode& modeAt(std::size_t i) const { return host.stored.modes.list.at(i); }
    Mode& addMode(std::string name, std::optional<Mode::Input> input = std::nullopt)
    {
        // A raw mode with a fresh id, returned as a reference into the stored list so the test can
        // edit it in place.
        Mode mode(Uuid::random(), std::move(name), Mode::Kind::raw, "", false);
        mode.input = input;
        host.stored.modes.list.push_back(mode);
        return host.stored.modes.list.back();
    }
    void startByHotkey(std::optional<Uuid> mode = std::nullopt)
    {
        controller->handle(HotkeyGesture::Action::start, mode);
    }
    void advance(double seconds) { main.advance(seconds); }

    test::TempFolder folder;
    test::LogCapture log;
    ManualScheduler main;
    FakeHost host;
    // The overlay reads the scheduler's clock, so main must be declared, and therefore built,
    // before it.
    FakeOverlay overlay{main.clock()};
    std::shared_ptr<FakeRecorder> recorder = std::make_shared<FakeRecorder>();
    std::shared_ptr<FakeEffects> effects = std::make_shared<FakeEffects>();
    std::shared_ptr<test::FakeInserter> inserter = std::make_shared<test::FakeInserter>(main);
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    FocusContext atStart = editorField();
    FocusContext focusNow;
    double focusCheckCost = 0;
    int focusCaptures = 0;
    std::vector<std::string> sounds;
    std::vector<Job> jobs;
    std::stop_token processingStop;
    // Declared last, the controller is destroyed first, before the host and the fakes it was
    // given.
    std::unique_ptr<DictationController> controller;
};

} // namespace orvane::test

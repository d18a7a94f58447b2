// An audio file transcribed through the application binary as a user does it:
// "Распознать аудиофайл…" clicked in the tray menu, an M4A recording of the
// phrase chosen in the file dialog, its sound sent to the stand-in service
// as 16 kHz mono of the phrase's length, and the answer kept in the history;
// then the same recording opened with the application as a file manager
// opens it, through the desktop entry.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/common/XdgPaths.h"
#include "core/engine/EngineID.h"
#include "platform/tests/audio/ChildProcess.h"
#include "tests/e2e/DictationFixture.h"
#include "tests/e2e/TrayMenu.h"

namespace orvane::e2e {
namespace {

using AudioFileTest = DictationFixture;

// The id of the application's visible window with this title; empty while there is none.
std::string windowTitled(pid_t pid, const std::string& title)
{
    const std::string found = test::runProgram(
        {"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid), "--name", "^" + title + "$"});
    return found.substr(0, found.find('\n'));
}

TEST_F(AudioFileTest, AnM4aChosenFromTheTrayMenuIsTranscribed)
{
    const auto recording = folder->path() / "заметка.m4a";
    // Stereo AAC at 44.1 kHz, as a phone or a recorder saves it.
    int status = -1;
    test::runProgram({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", phrase->wav.string(), "-ac", "2", "-ar",
                         "44100", "-c:a", "aac", recording.string()},
        &status);
    ASSERT_EQ(status, 0) << "ffmpeg did not make the recording";
    launch(OrvaneApp::cloudSettings(), {{"LANGUAGE", "ru"}});

    ASSERT_TRUE(test::waitUntil(20, [&] { return clickTrayMenuItem(app->pid(), "Распознать аудиофайл"); }))
        << "no \"Распознать аудиофайл…\" in the tray menu";
    std::string dialog;
    ASSERT_TRUE(test::waitUntil(60, [&] {
        return !(dialog = windowTitled(app->pid(), "Распознать аудиофайл")).empty();
    })) << "the file dialog did not open";
    ASSERT_EQ(E2EDesktop::launch({"xdotool", "windowactivate", "--sync", dialog})->wait(20), 0);
    // The file name field has the focus: the whole path, then Return (once
    // more should the completer's list have taken the first).
    desktop().type(recording.string());
    ASSERT_TRUE(test::waitUntil(60, [&] {
        if (windowTitled(app->pid(), "Распознать аудиофайл").empty())
            return true;
        E2EDesktop::launch({"xdotool", "key", "--window", dialog, "Return"})->wait(20);
        return test::waitUntil(5, [&] { return windowTitled(app->pid(), "Распознать аудиофайл").empty(); });
    })) << "the file dialog did not take the file";

    ASSERT_TRUE(service.waitForUploads(1, 60)) << "nothing was sent to the service";
    EXPECT_EQ(service.uploads()[0].problem, "") << "the file's sound arrives as 16 kHz mono of the phrase's length";
    const auto record = recordWhere([](const HistoryRecord& r) { return r.finalText == sentence; });
    ASSERT_TRUE(record) << "the transcript is not in the history\n" << OrvaneApp::logText();
    EXPECT_EQ(record->engineID, EngineID::openAI);

    // A file manager lists the application for the recording's type, and
    // opening the recording with it (the desktop entry started with the file)
    // transcribes it once more.
    const auto entry = XdgPaths::dataHome() / "applications" / "orvane.desktop";
    ASSERT_TRUE(std::filesystem::exists(entry)) << "the application installs its desktop entry";
    const std::string handlers = test::runProgram({"gio", "mime", "audio/mp4"});
    EXPECT_NE(handlers.find("orvane.desktop"), std::string::npos) << handlers;
    ASSERT_EQ(E2EDesktop::launch({"gio", "launch", entry.string(), recording.string()})->wait(60), 0);
    ASSERT_TRUE(service.waitForUploads(2, 60)) << "opening the file with the application sent nothing";
    EXPECT_EQ(service.uploads()[1].problem, "");
    EXPECT_TRUE(test::waitUntil(60, [] { return recordCount() == 2; })) << "the second transcript is not kept";
}

} // namespace
} // namespace orvane::e2e

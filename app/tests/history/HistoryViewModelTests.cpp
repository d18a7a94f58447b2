// The history view model's actions over a real store in a temporary folder.

#include "app/tests/history/HistoryFixture.h"

namespace orvane::history::test {
namespace {

// One day in the seconds that Date values are added and subtracted in.
constexpr Date day = 86400;

// The fixture gives each test its store, settings, main queue with a manual clock, UI state,
// reprocessing and player fakes, and the `recent` list the window would show. The model is built
// from the fixture's services for each test.
class HistoryViewModelTest : public HistoryFixture {
protected:
    HistoryViewModel model{services()};
    // The time comes from the main queue's manual clock, which `main.advance` moves forward.
    Date now() const { return main.clock().now(); }
};

TEST_F(HistoryViewModelTest, SavingAnEditChangesOnlyTheTextOfTheStoredRecordAsItIsNow)
{
    // `shown` is the record as the window drew it, before the re-run below changes the stored
    // state.
    const HistoryRecord shown = add(make(now(), "старый текст"));
    // A re-run stores a new state after the window drew the record.
    HistoryRecord rerun = shown;
    rerun.finalText = "после повтора";
    rerun.modeName = "Письмо";
    // Keeping the old state as a version and then updating the store makes the stored record newer
    // than `shown`.
    rerun.keepVersions(shown, now());
    store.update(rerun);

    // The edit runs on the main queue, so nothing is stored until runPending runs it.
    model.saveEdit(shown, "  исправлено\n");
    main.runPending();

    const auto stored = store.record(shown.id);
    ASSERT_TRUE(stored);
    // Only the text comes from the edit. Mode, versions and revision time stay those of the stored
    // re-run, not of the stale `shown` copy.
    EXPECT_EQ(stored->finalText, "  исправлено\n"); // neither trimmed nor checked
    EXPECT_EQ(stored->modeName, "Письмо");          // the re-run's state stays
    EXPECT_EQ(stored->versions, rerun.versions);
    EXPECT_EQ(stored->revisedAt, rerun.revisedAt);
    // After the save the recent list is reloaded and equals the stored record.
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0], *stored);
}

TEST_F(HistoryViewModelTest, TheRecentListHoldsTheNewestRecordsAfterEveryChange)
{
    // Fifteen records one second apart, with i = 0 the newest. The store's first id is that newest
    // one, so after removing it "запись 1" leads.
    for (int i = 0; i < 15; ++i)
        add(make(now() - i, "запись " + std::to_string(i)));
    int changes = 0;
    // The observer counts only notifications about records. One removal must bring exactly one,
    // even though 14 records remain and only 10 are shown.
    model.addObserver([&](HistoryViewModel::Field field) { changes += field == HistoryViewModel::Field::records; });
    model.remove(*store.record(store.ids().front()));
    main.runPending();
    ASSERT_EQ(recent.size(), 10u);
    EXPECT_EQ(recent.front().finalText, "запись 1");
    EXPECT_EQ(changes, 1);
}

TEST_F(HistoryViewModelTest, AnEmptyEditIsStoredAsAnEmptyText)
{
    const HistoryRecord r = add(make(now(), "текст"));
    // An empty edit is stored as it is, not refused or turned into a deletion.
    model.saveEdit(r, "");
    main.runPending();
    EXPECT_EQ(store.record(r.id)->finalText, "");
}

TEST_F(HistoryViewModelTest, DeletingOneAndAllReloadsTheList)
{
    HistoryRecord first = make(now() - 10, "первый");
    // The record gets an audio file with 1600 samples in the store's audio directory.
    giveAudio(first, 1600);
    add(first);
    const HistoryRecord second = add(make(now(), "второй"));

    model.remove(first);
    main.runPending();
    // Removing a record also deletes its audio file.
    EXPECT_FALSE(std::filesystem::exists(store.audioDirectory() / *first.audioFile));
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0].id, second.id);

    // Removing the same record again changes nothing in the store, but the list still reloads.
    model.remove(first); // gone already: nothing changes, the list reloads
    main.runPending();
    EXPECT_EQ(recent.size(), 1u);

    // deleteAll empties both the store and the shown list.
    model.deleteAll();
    main.runPending();
    EXPECT_TRUE(recent.empty());
    EXPECT_TRUE(store.all().empty());
}

TEST_F(HistoryViewModelTest, RestoringClampsTheShownIndexAndClearsTheShownVersion)
{
    HistoryRecord r = make(now(), "третий");
    // Two stored versions plus the current text make three states. Index 2 is the current one.
    r.versions = std::vector<HistoryVersion>{
        {now() - 20, "первый", "первый", "Чистый текст", std::nullopt, "local.parakeet.v3"},
        {now() - 10, "второй", "второй", "Чистый текст", std::nullopt, "local.parakeet.v3"},
    };
    r.revisedAt = now() - 5;
    add(r);
    ui.shownVersion.set({{r.id, 2}});

    // Restoring the shown current state brings back the newest stored version. The shown-version
    // entry for the record is then cleared.
    model.restoreVersion(r, 2); // the current state shown: the newest stored version comes back
    main.runPending();
    EXPECT_EQ(store.record(r.id)->finalText, "второй");
    EXPECT_FALSE(ui.shownVersion().contains(r.id));

    const HistoryRecord plain = add(make(now(), "без версий"));
    ui.shownVersion.set({{plain.id, 0}});
    // A record without versions has nothing to restore. Its text stays, and so does its
    // shown-version entry.
    model.restoreVersion(plain, 0);
    main.runPending();
    EXPECT_TRUE(ui.shownVersion().contains(plain.id)); // nothing to restore: untouched
    EXPECT_EQ(store.record(plain.id)->finalText, "без версий");
}

TEST_F(HistoryViewModelTest, RerunFallsBackFromAudioToTextAndSaysWhenItCannotRun)
{
    HistoryRecord withAudio = make(now(), "с аудио");
    giveAudio(withAudio, 3200);
    add(withAudio);
    // The third argument of make is the raw text, so this record can be re-run from text alone.
    const HistoryRecord textOnly = add(make(now() - 1, "без аудио", "сырой текст"));
    // Empty final and raw text with no audio: nothing to re-run from.
    HistoryRecord nothing = make(now() - 2, "", "");
    add(nothing);
    HistoryRecord namedButGone = make(now() - 3, "файл пропал");
    namedButGone.audioFile = "missing.wav";
    add(namedButGone);
    const Mode letter = Mode::builtins()[2];

    struct Case {
        const char* name;
        HistoryRecord record;
        std::size_t samples;
        bool calls;
        std::string notice;
    };
    // Audio passes its sample count. Raw text alone, or an audio name whose file is missing, still
    // calls the controller with 0 samples. Only a record with neither is refused with a notice. A
    // mode re-run never passes an engine.
    const Case cases[] = {
        {"audio", withAudio, 3200, true, ""},
        {"raw text only", textOnly, 0, true, ""},
        {"audio named but gone", namedButGone, 0, true, ""},
        {"neither", nothing, 0, false, std::string(HistoryViewModel::nothingToRerunNotice)},
    };
    for (const auto& c : cases) {
        // Calls are cleared and a shown version is set for each case, so every case checks its own
        // call and that the shown version is cleared even when nothing runs.
        reprocessing.calls.clear();
        ui.shownVersion.set({{c.record.id, 0}});
        model.rerun(c.record, letter);
        main.runPending();
        EXPECT_FALSE(ui.shownVersion().contains(c.record.id)) << c.name;
        ASSERT_EQ(reprocessing.calls.size(), c.calls ? 1u : 0u) << c.name;
        if (c.calls) {
            EXPECT_EQ(reprocessing.calls[0].samples, c.samples) << c.name;
            EXPECT_EQ(reprocessing.calls[0].modeName, letter.name) << c.name;
            EXPECT_EQ(reprocessing.calls[0].engineID, std::nullopt) << c.name;
        }
        EXPECT_EQ(model.notice(), c.notice) << c.name;
    }
}

TEST_F(HistoryViewModelTest, RetranscribeNeedsTheAudioFileAndAnIdleController)
{
    HistoryRecord withAudio = make(now(), "с аудио");
    giveAudio(withAudio, 1600);
    add(withAudio);
    HistoryRecord namedButGone = make(now() - 1, "файл пропал");
    namedButGone.audioFile = "missing.wav";
    add(namedButGone);

    // Retranscribing passes the engine and no mode, the opposite of rerun.
    model.retranscribe(withAudio, "cloud.groq");
    main.runPending();
    ASSERT_EQ(reprocessing.calls.size(), 1u);
    EXPECT_EQ(reprocessing.calls[0].engineID, "cloud.groq");
    EXPECT_EQ(reprocessing.calls[0].modeName, std::nullopt);
    EXPECT_EQ(reprocessing.calls[0].samples, 1600u);

    // A named but missing file counts as no audio. No call is made, the notice is set, and the
    // menu's engine entries are disabled.
    model.retranscribe(namedButGone, "cloud.groq");
    main.runPending();
    EXPECT_EQ(reprocessing.calls.size(), 1u);
    EXPECT_EQ(model.notice(), HistoryViewModel::noAudioNotice);
    EXPECT_FALSE(model.hasAudio(namedButGone));
    EXPECT_FALSE(model.rerunMenu(namedButGone).enginesEnabled);
    EXPECT_TRUE(model.rerunMenu(withAudio).enginesEnabled);

    // While the controller is busy, both retranscribe and rerun are refused with the busy notice.
    // The call count stays at 1.
    reprocessing.idle = false;
    model.retranscribe(withAudio, "cloud.groq");
    model.rerun(withAudio, Mode::clean());
    main.runPending();
    EXPECT_EQ(reprocessing.calls.size(), 1u);
    EXPECT_EQ(model.notice(), HistoryViewModel::busyNotice);

    // The window reads the store again once a run has stored its result.
    int changes = 0;
    model.addObserver([&](HistoryViewModel::Field field) { changes += field == HistoryViewModel::Field::records; });
    // Finishing the pending run must bring exactly one records notification, so the window reloads
    // the stored result.
    reprocessing.finish();
    main.runPending();
    EXPECT_EQ(changes, 1);

    // The notice goes by itself.
    main.advance(HistoryViewModel::noticeSeconds + 1);
    EXPECT_EQ(model.notice(), "");
}

TEST_F(HistoryViewModelTest, PlayingHandsTheDecodedAudioToThePlayer)
{
    HistoryRecord r = make(now(), "послушать");
    giveAudio(r, 4000);
    add(r);
    // Both plays run after runPending, and each hands the player the full 4000 decoded samples.
    model.play(r);
    model.play(r);
    main.runPending();
    EXPECT_EQ(player.played, (std::vector<std::size_t>{4000, 4000}));

    HistoryRecord silent = add(make(now(), "без аудио"));
    model.play(silent);
    main.runPending();
    EXPECT_EQ(player.played.size(), 2u);
    // A record without audio only sets the playback notice. The player gets nothing more.
    EXPECT_EQ(model.notice(), HistoryViewModel::noPlaybackNotice) << "listening failed, not a re-run";
}

TEST_F(HistoryViewModelTest, AddingATermStoresItOnceInTheDictionary)
{
    // The second spelling differs only in letter case, so it is not added. The first spelling
    // stays as written.
    model.addTerm("Кубернетес");
    model.addTerm("кубернетес");
    const auto terms = settings.settings().text.dictionary.terms();
    EXPECT_EQ(std::count(terms.begin(), terms.end(), "Кубернетес"), 1);
    EXPECT_EQ(std::count(terms.begin(), terms.end(), "кубернетес"), 0);
}

TEST_F(HistoryViewModelTest, CollapsingAndSwitchingRowsKeepsAnUnsavedDraft)
{
    const HistoryRecord a = add(make(now(), "первый"));
    const HistoryRecord b = add(make(now() - 1, "второй"));

    // Expanding and starting to edit fill the draft from the stored text.
    model.toggle(a);
    model.startEditing(a);
    EXPECT_EQ(ui.editDraft(), "первый");
    model.setDraft("первый исправленный");

    // Editing another record keeps the first draft aside.
    model.toggle(b);
    EXPECT_EQ(ui.expandedRecordID(), b.id);
    EXPECT_EQ(ui.editingRecordID(), a.id); // hidden, not dropped
    model.startEditing(b);
    EXPECT_EQ(ui.editDraft(), "второй");
    EXPECT_TRUE(model.hasUnsavedDraft(a.id));

    // Collapsing the row keeps its draft too.
    model.setDraft("второй исправленный");
    // Toggling the expanded row collapses it and ends editing, but the changed draft of `b` is
    // kept.
    model.toggle(b);
    EXPECT_EQ(ui.expandedRecordID(), std::nullopt);
    EXPECT_EQ(ui.editingRecordID(), std::nullopt);
    EXPECT_TRUE(model.hasUnsavedDraft(b.id));

    model.toggle(a);
    model.startEditing(a);
    EXPECT_EQ(ui.editDraft(), "первый исправленный");
    // Saving writes the kept draft on the main queue and then drops it.
    model.saveEditing();
    main.runPending();
    EXPECT_EQ(store.record(a.id)->finalText, "первый исправленный");
    EXPECT_FALSE(model.hasUnsavedDraft(a.id));

    // Cancelling drops the draft: the next edit starts from the stored text.
    model.toggle(b);
    model.startEditing(b);
    EXPECT_EQ(ui.editDraft(), "второй исправленный");
    // Cancelling discards the draft, so the next edit starts again from the stored text, which
    // never changed.
    model.cancelEditing();
    EXPECT_FALSE(model.hasUnsavedDraft(b.id));
    model.startEditing(b);
    EXPECT_EQ(ui.editDraft(), "второй");
    EXPECT_EQ(store.record(b.id)->finalText, "второй");
}

TEST_F(HistoryViewModelTest, CollapsingClearsFocusAndOpeningTheEditorShowsTheCurrentVersion)
{
    const HistoryRecord r = add(make(now(), "текст"));
    ui.focusedRecordID.set(r.id);
    ui.expandedRecordID.set(r.id);
    ui.shownVersion.set({{r.id, 0}});
    // Opening the editor clears the shown version, so editing starts from the current text.
    model.startEditing(r);
    EXPECT_FALSE(ui.shownVersion().contains(r.id));
    // Collapsing the expanded row also clears focus and editing.
    model.toggle(r);
    EXPECT_EQ(ui.focusedRecordID(), std::nullopt);
    EXPECT_EQ(ui.editingRecordID(), std::nullopt);
    // An unchanged draft leaves nothing behind.
    EXPECT_FALSE(model.hasUnsavedDraft(r.id));

    // toggleRaw shows the raw text for the record and hides it on the second call.
    model.toggleRaw(r);
    EXPECT_EQ(ui.rawShownRecordID(), r.id);
    model.toggleRaw(r);
    EXPECT_EQ(ui.rawShownRecordID(), std::nullopt);
}

TEST_F(HistoryViewModelTest, AShorterTextRetentionAsksFirstWithTheNumberOfRecordsItRemoves)
{
    // The test starts from 90 days, with records 1, 20 and 40 days old.
    settings.update([](AppSettings& s) { s.history.textRetentionDays = 90; });
    const HistoryRecord newest = add(make(now() - 1 * day, "Вчера"));
    add(make(now() - 20 * day, "Двадцать дней назад"));
    add(make(now() - 40 * day, "Сорок дней назад"));

    // A longer retention removes nothing, so it is applied at once with no question.
    model.setTextRetention(365); // longer: at once
    EXPECT_EQ(settings.settings().history.textRetentionDays, 365);
    EXPECT_FALSE(model.retentionQuestion());

    // Shorter: counted by the store on the history queue.
    holdQueue = true;
    model.setTextRetention(7);
    main.runPending();
    EXPECT_FALSE(model.retentionQuestion());
    ASSERT_EQ(heldTasks.size(), 1u);
    holdQueue = false;
    heldTasks[0]();
    heldTasks.clear();
    main.runPending();
    ASSERT_TRUE(model.retentionQuestion());
    // At 7 days, the records 20 and 40 days old go: 2.
    EXPECT_EQ(model.retentionQuestion()->removedRecords, 2u);
    EXPECT_NE(model.retentionQuestion()->message.find("Будет удалено записей: 2."), std::string::npos);
    EXPECT_EQ(settings.settings().history.textRetentionDays, 365);
    // Cancelling keeps the earlier setting of 365.
    model.cancelRetention();
    EXPECT_FALSE(model.retentionQuestion());
    EXPECT_EQ(settings.settings().history.textRetentionDays, 365);

    // At 30 days only the record 40 days old goes: 1.
    model.setTextRetention(30);
    main.runPending();
    ASSERT_TRUE(model.retentionQuestion());
    EXPECT_EQ(model.retentionQuestion()->removedRecords, 1u);
    model.confirmRetention();
    EXPECT_EQ(settings.settings().history.textRetentionDays, 30);

    // A count that comes after a later choice is dropped.
    holdQueue = true;
    model.setTextRetention(7);
    model.setTextRetention(90);
    holdQueue = false;
    for (auto& task : heldTasks)
        task();
    heldTasks.clear();
    main.runPending();
    EXPECT_FALSE(model.retentionQuestion());
    EXPECT_EQ(settings.settings().history.textRetentionDays, 90);

    settings.update([](AppSettings& s) { s.history.textRetentionDays = 30; });
    // The purge leaves only the record one day old, so shortening to 7 days counts 0 and applies
    // with no question.
    store.purge(7, 365, now());
    model.setTextRetention(7); // only the newest left: nothing to remove, no question
    main.runPending();
    EXPECT_FALSE(model.retentionQuestion());
    EXPECT_EQ(settings.settings().history.textRetentionDays, 7);
    EXPECT_EQ(store.count(), 1u);
    EXPECT_TRUE(store.record(newest.id));

    // Audio retention is set directly, even to 0, without a question.
    model.setAudioRetention(0);
    EXPECT_EQ(settings.settings().history.audioRetentionDays, 0);
}

TEST_F(HistoryViewModelTest, AConfirmedShorterTextRetentionRemovesTheOlderRecordsAtOnce)
{
    settings.update([](AppSettings& s) { s.history.textRetentionDays = 90; });
    const HistoryRecord old = add(make(now() - 40 * day, "старая"));
    const HistoryRecord fresh = add(make(now() - 1 * day, "свежая"));
    // Asking and then cancelling must leave both records in the store.
    model.setTextRetention(30);
    main.runPending();
    ASSERT_TRUE(model.retentionQuestion());
    model.cancelRetention();
    main.runPending();
    EXPECT_EQ(store.count(), 2u) << "a cancelled question removes nothing";

    model.setTextRetention(30);
    main.runPending();
    ASSERT_TRUE(model.retentionQuestion());
    // Confirming purges at once. The recent list then reloads with only the fresh record.
    model.confirmRetention();
    main.runPending();
    EXPECT_FALSE(store.record(old.id)) << "removed at once, not at the next maintenance";
    EXPECT_TRUE(store.record(fresh.id));
    ASSERT_EQ(recent.size(), 1u) << "the window shows what is left";
    EXPECT_EQ(recent[0].id, fresh.id);
}

TEST_F(HistoryViewModelTest, CopyAndOpenFolderGoToTheDesktop)
{
    // An empty text is passed to the clipboard too.
    model.copy("");
    model.copy("текст");
    EXPECT_EQ(copied, (std::vector<std::string>{"", "текст"}));
    model.openFolder();
    // Opening the folder opens the fixture's temporary folder.
    EXPECT_EQ(opened, std::vector<std::filesystem::path>{folder.path()});
}

TEST_F(HistoryViewModelTest, ModeNamesAndVoiceModesComeFromTheSettingsAndTheList)
{
    // The empty name is dropped, and Mode::clean's name comes before the unknown "Старый" even
    // though it came later in the input.
    EXPECT_EQ(model.modeNamesInHistory({"", "Старый", Mode::clean().name}),
        (std::vector<std::string>{Mode::clean().name, "Старый"}));
    // voiceModes yields only modes whose input is voice.
    for (const Mode& m : model.voiceModes())
        EXPECT_EQ(m.inputKind(), Mode::Input::voice);
    EXPECT_EQ(model.engineTitle("text"), "текст");
}

} // namespace
} // namespace orvane::history::test

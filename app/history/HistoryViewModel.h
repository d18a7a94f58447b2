#pragma once

// The history window's logic over the root model's recent records, the
// window's UI state and the settings: the menus' contents and every action on
// records (save an edit, delete one or all, play, restore a version, re-run,
// re-transcribe, add a word, change retention). Store work runs one piece at a
// time on the history queue and ends by reloading the recent records in the
// order it was asked for. Main thread only; made once and kept for the life of
// the process.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/history/RerunMenu.h"
#include "app/history/Reprocessing.h"
#include "app/uistate/HistoryUIState.h"
#include "core/common/ObserverList.h"
#include "core/common/Scheduler.h"
#include "core/history/HistoryStore.h"
#include "core/settings/SettingsStore.h"
#include "platform/ClipPlayer.h"

namespace orvane::history {

struct HistoryServices {
    HistoryStore& store;
    SettingsStore& settings;
    ui::HistoryUIState& ui;
    Scheduler& main;
    Reprocessing& reprocessing;
    ClipPlayer& player;
    // Runs store work one piece at a time off the main thread, in order; the
    // queue the dictation controller stores its results on.
    std::function<void(Task)> historyQueue{};
    // The root model's recent records: how many it keeps (the newest), and
    // their replacement after a change.
    std::size_t recentCount = 10;
    std::function<void(std::vector<HistoryRecord>)> setRecent{};
    // Calls the handler after every replacement of the recent records (a new
    // dictation, a re-run, maintenance); gives back what stops that.
    std::function<std::function<void()>(std::function<void()>)> observeRecent{};
    // The catalog's engines that can run now, in catalog order.
    std::function<std::vector<std::string>()> usableEngines{};
    // The catalog's name of an engine.
    std::function<std::optional<std::string>(const std::string&)> engineName{};
    std::function<void(const std::string&)> copyText{};
    std::function<void(const std::filesystem::path&)> openFolder{};
};

class HistoryViewModel {
public:
    // `records`: the stored records changed through this model (the store work has ended).
    enum class Field { notice, retentionQuestion, records };
    using Observer = ObserverList<Field>::Observer;
    using ObserverId = ObserverList<Field>::Id;

    // A shorter text retention waiting for the user's yes.
    struct RetentionQuestion {
        std::int64_t days = 0;
        std::size_t removedRecords = 0;
        std::string title;
        std::string message;
        friend bool operator==(const RetentionQuestion&, const RetentionQuestion&) = default;
    };

    static constexpr double noticeSeconds = 6;
    static constexpr std::string_view busyNotice = "Сейчас идёт диктовка — повтори, когда она закончится";
    static constexpr std::string_view noAudioNotice = "Аудио этой записи больше нет — распознать заново нельзя";
    static constexpr std::string_view noPlaybackNotice = "Аудио этой записи нет или оно повреждено — прослушать нельзя";
    static constexpr std::string_view nothingToRerunNotice = "У записи нет ни аудио, ни исходного текста";

    explicit HistoryViewModel(HistoryServices services);
    ~HistoryViewModel();
    HistoryViewModel(const HistoryViewModel&) = delete;
    HistoryViewModel& operator=(const HistoryViewModel&) = delete;

    HistoryServices& services() { return services_; }
    ObserverId addObserver(Observer observer) { return observers_.add(std::move(observer)); }
    void removeObserver(ObserverId id) { observers_.remove(id); }

    // ---- Queries ----
    // The stored record; read from the store.
    std::optional<HistoryRecord> record(const Uuid& id) const;
    // The mode filter's names for the names the records use.
    std::vector<std::string> modeNamesInHistory(const std::set<std::string>& namesInUse) const;
    std::vector<Mode> voiceModes() const;
    std::vector<std::string> usableEngines() const;
    std::string engineTitle(const std::string& engineID) const;
    // Whether the record's audio file exists now.
    bool hasAudio(const HistoryRecord& record) const;
    RerunMenu rerunMenu(const HistoryRecord& record) const;
    // A message about an action that could not run; empty when none.
    const std::string& notice() const { return notice_; }
    const std::optional<RetentionQuestion>& retentionQuestion() const { return retentionQuestion_; }

    // ---- Actions on records ----
    void saveEdit(const HistoryRecord& record, std::string text);
    void remove(const HistoryRecord& record);
    void deleteAll();
    void play(const HistoryRecord& record);
    void restoreVersion(const HistoryRecord& record, std::size_t shown);
    void rerun(const HistoryRecord& record, const Mode& mode);
    void retranscribe(const HistoryRecord& record, const std::string& engineID);
    void addTerm(const std::string& term);
    void copy(const std::string& text);
    void openFolder();

    // ---- Rows (the window's UI state) ----
    void toggle(const HistoryRecord& record);
    void showVersion(const HistoryRecord& record, std::size_t index);
    void toggleRaw(const HistoryRecord& record);
    // Opens the editor with the record's unsaved draft when it has one, else
    // with its current final text.
    void startEditing(const HistoryRecord& record);
    void setDraft(const std::string& text);
    // Saves the draft of the record being edited and closes the editor.
    void saveEditing();
    void cancelEditing();
    // Whether the record has an edit that was neither saved nor cancelled.
    bool hasUnsavedDraft(const Uuid& id) const { return drafts_.contains(id); }

    // ---- Views ----
    // A view of the history (the window's, the settings section's) shows or
    // goes. Searches come from the views only: when the last one goes, the
    // store gives back what its searches keep from one to the next.
    void viewShown() { ++views_; }
    void viewGone();

    // ---- Retention ----
    // Records older than this go with a text retention of `days`.
    static Date retentionLimit(std::int64_t days, Date now);
    // A longer text period is stored at once. A shorter one is counted
    // against the store on the history queue: when it removes records it asks
    // first (with that number), else it is stored when the count comes.
    void setTextRetention(std::int64_t days);
    // Stores the asked-for period and removes the older records at once.
    void confirmRetention();
    void cancelRetention();
    void setAudioRetention(std::int64_t days);

private:
    void onQueue(std::function<void(HistoryStore&)> work);
    void reloadAfter(std::function<void(HistoryStore&)> work);
    void setNotice(std::string text);
    void forgetShownVersion(const Uuid& id);
    // Whether a re-run can start now (says why not); forgets the shown version.
    bool beginReprocessing(const HistoryRecord& record);
    // Reloads after a re-processing has ended.
    std::function<void()> whenReprocessed();
    // Keeps the draft of the record being edited when its editor goes out of sight.
    void stashDraft();
    // With the audio of `record` read on the history queue: `done` on the main thread.
    void withClip(const HistoryRecord& record, std::function<void(HistoryViewModel&, std::optional<AudioClip>)> done);

    HistoryServices services_;
    std::size_t views_ = 0;
    std::string notice_;
    std::optional<Scheduler::TimerId> noticeTimer_;
    std::optional<RetentionQuestion> retentionQuestion_;
    // The newest text period asked for; an older count that comes late is dropped.
    std::uint64_t retentionAsked_ = 0;
    std::map<Uuid, std::string> drafts_;
    ObserverList<Field> observers_;
    std::shared_ptr<HistoryViewModel*> alive_;
};

} // namespace orvane::history

#pragma once

// The history window's view-model for its QML view: the toolbar (search,
// mode filter, retention, folder, delete all), the list, the empty state, the
// statistics line, notices and questions, and the intents of the rows, each
// forwarded to the history view model by record id. Made for each opening of
// the window over the view model that lives for the process. Main thread only.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>

#include "app/history/DateTexts.h"
#include "app/history/HistoryListModel.h"
#include "app/history/HistoryViewModel.h"
#include "core/history/UsageStats.h"

namespace orvane::history {

class HistoryScreen : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QString modeFilterTitle READ modeFilterTitle NOTIFY modeFilterChanged)
    Q_PROPERTY(QStringList modeNames READ modeNames NOTIFY recordsChanged)
    Q_PROPERTY(QObject* records READ records CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY listChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY listChanged)
    Q_PROPERTY(QString statistics READ statistics NOTIFY recordsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY recordsChanged)
    Q_PROPERTY(QVariantList textRetentionOptions READ textRetentionOptions NOTIFY settingsChanged)
    Q_PROPERTY(QVariantList audioRetentionOptions READ audioRetentionOptions NOTIFY settingsChanged)
    Q_PROPERTY(bool showClearConfirm READ showClearConfirm NOTIFY showClearConfirmChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(bool retentionQuestionShown READ retentionQuestionShown NOTIFY retentionQuestionChanged)
    Q_PROPERTY(QString retentionQuestionTitle READ retentionQuestionTitle NOTIFY retentionQuestionChanged)
    Q_PROPERTY(QString retentionQuestionMessage READ retentionQuestionMessage NOTIFY retentionQuestionChanged)

public:
    // How many of the newest records show before the whole history is read.
    static constexpr std::size_t firstPage = 64;

    // `now` is the clock the day titles are worked out against.
    HistoryScreen(HistoryViewModel& model, std::function<Date()> now, std::unique_ptr<DateTexts> dates = nullptr,
        std::vector<UsageStats::Engine> engines = {}, QObject* parent = nullptr);
    ~HistoryScreen() override;

    QString query() const;
    void setQuery(const QString& query);
    QString modeFilterTitle() const;
    QStringList modeNames() const;
    QObject* records() { return list_.get(); }
    HistoryListModel& list() { return *list_; }
    bool empty() const { return list_->rowCount() == 0; }
    // True until the whole history has been read once (the newest records show before).
    bool loading() const { return loading_; }
    QString emptyText() const;
    // Of the whole history; says it is loading until the history has been read.
    QString statistics() const { return statistics_; }
    QVariantList textRetentionOptions() const;
    QVariantList audioRetentionOptions() const;
    bool showClearConfirm() const;
    QString notice() const;
    bool retentionQuestionShown() const { return model_.retentionQuestion().has_value(); }
    QString retentionQuestionTitle() const;
    QString retentionQuestionMessage() const;

    // The row the view scrolls to the top of the list; -1 when none.
    Q_INVOKABLE int focusedRow() const;

    // ---- Toolbar ----
    Q_INVOKABLE void setModeFilter(const QString& name);
    Q_INVOKABLE void clearModeFilter();
    Q_INVOKABLE void setTextRetention(int days);
    Q_INVOKABLE void setAudioRetention(int days) { model_.setAudioRetention(days); }
    Q_INVOKABLE void confirmRetention() { model_.confirmRetention(); }
    Q_INVOKABLE void cancelRetention() { model_.cancelRetention(); }
    Q_INVOKABLE void openFolder() { model_.openFolder(); }
    Q_INVOKABLE void askClear();
    Q_INVOKABLE void confirmClear();
    Q_INVOKABLE void dismissClear();

    // ---- Rows, by record id ----
    Q_INVOKABLE void toggle(const QString& id);
    Q_INVOKABLE void setHovered(const QString& id, bool inside);
    Q_INVOKABLE void copyCurrent(const QString& id);
    Q_INVOKABLE void copyShown(const QString& id);
    Q_INVOKABLE void copyRaw(const QString& id);
    Q_INVOKABLE void toggleRaw(const QString& id);
    Q_INVOKABLE void play(const QString& id);
    Q_INVOKABLE void remove(const QString& id);
    Q_INVOKABLE void showVersion(const QString& id, int index);
    Q_INVOKABLE void restoreShown(const QString& id);
    Q_INVOKABLE void startEditing(const QString& id);
    Q_INVOKABLE void setDraft(const QString& text);
    Q_INVOKABLE void saveEditing() { model_.saveEditing(); }
    Q_INVOKABLE void cancelEditing() { model_.cancelEditing(); }
    Q_INVOKABLE void addTerm(const QString& word);
    // {modes: [{id, title, checked, enabled}], engines: [{id, title}], enginesEnabled}
    Q_INVOKABLE QVariantMap rerunMenu(const QString& id) const;
    Q_INVOKABLE void rerun(const QString& id, const QString& modeID);
    Q_INVOKABLE void retranscribe(const QString& id, const QString& engineID);

signals:
    void queryChanged();
    void modeFilterChanged();
    void recordsChanged();
    void listChanged();
    void settingsChanged();
    void showClearConfirmChanged();
    void noticeChanged();
    void retentionQuestionChanged();
    // The focused record's row, to be scrolled to the top once laid out.
    void scrollRequested(int row);

private:
    std::optional<HistoryRecord> find(const QString& id) const;
    // Reads the summary of every record again on the history queue.
    void reread();
    void digestRead(std::shared_ptr<const HistoryDigest> digest);
    // Shows the records of the UI state's search and mode filter. The store
    // is searched on the history queue, so typing never waits for it; until
    // the answer comes the list keeps what it shows. `search` false reuses the
    // answer for the same query (the mode filter changed, the store did not).
    void refilter(bool search = true);
    void show(std::optional<std::vector<Uuid>> matching);

    HistoryViewModel& model_;
    std::function<Date()> now_;
    std::unique_ptr<DateTexts> dates_;
    std::vector<UsageStats::Engine> engines_;
    std::unique_ptr<HistoryListModel> list_;
    QString statistics_;
    bool loading_ = true;
    std::uint64_t generation_ = 0;
    // The newest search asked for; an older answer is dropped.
    std::uint64_t searchGeneration_ = 0;
    // The trimmed query the shown ids answer, and those ids (none: no query).
    std::string shownQuery_;
    std::optional<std::vector<Uuid>> matching_;
    std::shared_ptr<HistoryScreen*> alive_;
    int uiObserver_ = 0;
    int modelObserver_ = 0;
    int settingsObserver_ = 0;
    std::function<void()> unobserveRecords_;
};

} // namespace orvane::history

/*
 * Connects the history view model and its services to the QML window: it exposes properties and
 * actions, feeds the list model, and turns UI state changes into signals. Construction registers
 * observers on the UI state, the view model, the settings and recent records, shows the newest
 * page at once, and then reads the full outline on the history queue; the destructor removes each
 * observer. Background reads and searches post back to the main scheduler, and a reply is dropped
 * unless the screen is still alive and its generation number is the newest. Actions take record
 * ids as strings and do nothing when an id does not parse or no record is found.
 */
#include "app/history/HistoryScreen.h"

#include "app/history/HistoryQueries.h"
#include "app/history/RecordTexts.h"

namespace orvane::history {

namespace {

QString q(std::string_view text)
{
    // The length is passed explicitly, so the view need not be null-terminated.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QVariantList options(
    std::span<const std::int64_t> values, std::int64_t current, std::string (*title)(std::int64_t))
{
    QVariantList out;
    // Each option becomes a map with value, title and checked for a QML menu, with the value
    // narrowed to int.
    for (const std::int64_t value : values)
        out.append(QVariantMap{
            {"value", static_cast<int>(value)}, {"title", q(title(value))}, {"checked", value == current}});
    return out;
}

} // namespace

// The page reader captures the store by reference, so the store must outlive the list model.
// alive_ holds a pointer back to this screen, which queued work reaches only through weak handles.
HistoryScreen::HistoryScreen(HistoryViewModel& model, std::function<Date()> now, std::unique_ptr<DateTexts> dates,
    std::vector<UsageStats::Engine> engines, QObject* parent)
    : QObject(parent)
    , model_(model)
    , now_(std::move(now))
    , dates_(dates ? std::move(dates) : std::make_unique<DateTexts>())
    , engines_(std::move(engines))
    , list_(std::make_unique<HistoryListModel>(model, *dates_,
          [&store = model.services().store](std::span<const Uuid> ids) { return store.records(ids); }))
    , statistics_(q(RecordTexts::statisticsLoading))
    , alive_(std::make_shared<HistoryScreen*>(this))
{
    HistoryServices& services = model_.services();
    uiObserver_ = services.ui.observers().add([this](ui::HistoryUIState::Field field, ui::Change change) {
        using Field = ui::HistoryUIState::Field;
        // Only didChange is handled, so each field reacts once, after its new value is in place.
        if (change != ui::Change::didChange)
            return;
        switch (field) {
        case Field::query:
            // A new query starts a fresh search.
            refilter();
            emit queryChanged();
            break;
        case Field::modeFilter:
            // Passing false lets an unchanged trimmed query reuse the last search results instead
            // of searching again.
            refilter(false);
            emit modeFilterChanged();
            break;
        case Field::showClearConfirm: emit showClearConfirmChanged(); break;
        case Field::focusedRecordID:
            // Scrolls only when the focused record has a row in the current list.
            if (const int row = focusedRow(); row >= 0)
                emit scrollRequested(row);
            break;
        default: break;
        }
    });
    modelObserver_ = model_.addObserver([this](HistoryViewModel::Field field) {
        switch (field) {
        case HistoryViewModel::Field::notice: emit noticeChanged(); break;
        case HistoryViewModel::Field::retentionQuestion: emit retentionQuestionChanged(); break;
        case HistoryViewModel::Field::records: reread(); break;
        }
    });
    settingsObserver_ = services.settings.addObserver([this] { emit settingsChanged(); });
    // observeRecent is optional; when present, its return value is kept for unsubscribing.
    if (services.observeRecent)
        unobserveRecords_ = services.observeRecent([this] { reread(); });
    model_.viewShown();
    // The newest records at once, the whole history from the queue.
    list_->setDigest(std::make_shared<HistoryDigest>(HistoryDigest::of(services.store.newest(firstPage))));
    // The partial digest is shown right away, and reread later replaces it with the whole outline.
    refilter();
    reread();
}

HistoryScreen::~HistoryScreen()
{
    *alive_ = nullptr;
    HistoryServices& services = model_.services();
    if (unobserveRecords_)
        unobserveRecords_();
    services.settings.removeObserver(settingsObserver_);
    model_.removeObserver(modelObserver_);
    services.ui.observers().remove(uiObserver_);
    model_.viewGone();
}

void HistoryScreen::reread()
{
    HistoryServices& services = model_.services();
    std::weak_ptr<HistoryScreen*> weak = alive_;
    Scheduler* main = &services.main;
    HistoryStore* store = &services.store;
    // Each reread bumps the generation, and the check on delivery drops replies from earlier
    // rereads.
    const std::uint64_t generation = ++generation_;
    // The task captures the scheduler and the store by pointer and the engines by copy, never
    // this, because the screen may be gone when it runs.
    services.historyQueue([weak, main, store, generation, engines = engines_] {
        auto digest = std::make_shared<const HistoryDigest>(HistoryDigest::of(store->outline(), engines));
        main->post([weak, generation, digest] {
            // Only the newest reading counts: an older one never replaces it.
            if (auto alive = weak.lock(); alive && *alive && (*alive)->generation_ == generation)
                (*alive)->digestRead(digest);
        });
    });
}

void HistoryScreen::digestRead(std::shared_ptr<const HistoryDigest> digest)
{
    list_->setDigest(std::move(digest));
    // The statistics text replaces the loading text set at construction.
    statistics_ = q(RecordTexts::statistics(list_->digest().statistics()));
    loading_ = false;
    // Rebuilds the rows over the new digest with the current query and mode filter.
    refilter();
    emit recordsChanged();
    // Keeps the focused record in view after the rows have moved.
    if (const int row = focusedRow(); row >= 0)
        emit scrollRequested(row);
}

void HistoryScreen::refilter(bool search)
{
    HistoryServices& services = model_.services();
    const std::string& query = services.ui.query();
    // Only spaces and tabs count as blank.
    const auto begin = query.find_first_not_of(" \t");
    // The generation is bumped even for a blank query, so a search still in flight is dropped.
    const std::uint64_t generation = ++searchGeneration_;
    if (begin == std::string::npos) {
        shownQuery_.clear();
        // A blank query shows every record that passes the mode filter.
        show(std::nullopt);
        return;
    }
    // For example, "  hi \t" gives begin 2 and last 3, so the length is 3 - 2 + 1 = 2 and the
    // result is "hi".
    std::string trimmed = query.substr(begin, query.find_last_not_of(" \t") - begin + 1);
    // The store is skipped only when a search was not asked for, results exist, and the trimmed
    // query is the one they were made for.
    if (!search && matching_ && trimmed == shownQuery_) {
        show(matching_);
        return;
    }
    std::weak_ptr<HistoryScreen*> weak = alive_;
    Scheduler* main = &services.main;
    HistoryStore* store = &services.store;
    services.historyQueue([weak, main, store, generation, trimmed = std::move(trimmed)]() mutable {
        // The search runs on the history queue; HistoryRows::show later sorts the ids into digest
        // order.
        std::vector<Uuid> ids = store->matching(trimmed);
        main->post([weak, generation, trimmed = std::move(trimmed), ids = std::move(ids)]() mutable {
            if (auto alive = weak.lock(); alive && *alive && (*alive)->searchGeneration_ == generation) {
                (*alive)->shownQuery_ = std::move(trimmed);
                (*alive)->show(std::move(ids));
            }
        });
    });
}

void HistoryScreen::show(std::optional<std::vector<Uuid>> matching)
{
    // The results are kept so that a later mode filter change can show them again.
    matching_ = std::move(matching);
    // now_ is read at each show, so day titles follow the clock.
    list_->show(matching_, now_());
    emit listChanged();
}

QString HistoryScreen::query() const
{
    return q(model_.services().ui.query());
}

void HistoryScreen::setQuery(const QString& query)
{
    model_.services().ui.query.set(query.toStdString());
}

QString HistoryScreen::modeFilterTitle() const
{
    const auto& filter = model_.services().ui.modeFilter();
    // With no filter set, a fixed text is shown.
    return filter ? q(*filter) : QStringLiteral("Все режимы");
}

QStringList HistoryScreen::modeNames() const
{
    QStringList out;
    // The names come from the current digest and are ordered by the view model.
    for (const std::string& name : model_.modeNamesInHistory(list_->digest().modeNames()))
        out << q(name);
    return out;
}

QString HistoryScreen::emptyText() const
{
    const ui::HistoryUIState& ui = model_.services().ui;
    // Uses the same blank test as refilter, so the two agree on whether a search is active.
    const bool searching = ui.query().find_first_not_of(" \t") != std::string::npos;
    // Picks one of two fixed texts by whether a non-blank query or a mode filter is set.
    return searching || ui.modeFilter() ? QStringLiteral("Ничего не найдено")
                                        : QStringLiteral("Здесь появятся твои диктовки");
}

QVariantList HistoryScreen::textRetentionOptions() const
{
    // Marks as checked the option equal to the current setting.
    return options(RecordTexts::textRetentionOptions, model_.services().settings.settings().history.textRetentionDays,
        &RecordTexts::textRetentionTitle);
}

QVariantList HistoryScreen::audioRetentionOptions() const
{
    return options(RecordTexts::audioRetentionOptions,
        model_.services().settings.settings().history.audioRetentionDays, &RecordTexts::audioRetentionTitle);
}

bool HistoryScreen::showClearConfirm() const
{
    return model_.services().ui.showClearConfirm();
}

QString HistoryScreen::notice() const
{
    return q(model_.notice());
}

QString HistoryScreen::retentionQuestionTitle() const
{
    const auto& question = model_.retentionQuestion();
    return question ? q(question->title) : QString();
}

QString HistoryScreen::retentionQuestionMessage() const
{
    const auto& question = model_.retentionQuestion();
    return question ? q(question->message) : QString();
}

int HistoryScreen::focusedRow() const
{
    const auto focused = model_.services().ui.focusedRecordID();
    // Returns -1 both when nothing is focused and when the focused record has no row.
    return focused ? list_->rowOf(*focused) : -1;
}

// ---- Toolbar ----

void HistoryScreen::setModeFilter(const QString& name)
{
    model_.services().ui.modeFilter.set(name.toStdString());
}

void HistoryScreen::clearModeFilter()
{
    model_.services().ui.modeFilter.set(std::nullopt);
}

void HistoryScreen::setTextRetention(int days)
{
    model_.setTextRetention(days);
}

void HistoryScreen::askClear()
{
    model_.services().ui.showClearConfirm.set(true);
}

void HistoryScreen::confirmClear()
{
    model_.deleteAll();
    // The confirmation is closed only after deleteAll returns.
    model_.services().ui.showClearConfirm.set(false);
}

void HistoryScreen::dismissClear()
{
    model_.services().ui.showClearConfirm.set(false);
}

// ---- Rows ----

std::optional<HistoryRecord> HistoryScreen::find(const QString& id) const
{
    // An id that does not parse as a Uuid makes every action a no-op.
    const auto uuid = Uuid::parse(id.toStdString());
    if (!uuid)
        return std::nullopt;
    // The record comes from the view model, not from the list's cached pages.
    return model_.record(*uuid);
}

void HistoryScreen::toggle(const QString& id)
{
    if (const auto record = find(id))
        model_.toggle(*record);
}

void HistoryScreen::setHovered(const QString& id, bool inside)
{
    const auto uuid = Uuid::parse(id.toStdString());
    if (!uuid)
        return;
    auto& hovered = model_.services().ui.hoveredRecordID;
    // Leaving a row clears the hover only while it still names that row, so a late leave from one
    // row does not undo the hover another row has just taken.
    if (inside)
        hovered.set(*uuid);
    else if (hovered() == *uuid)
        hovered.set(std::nullopt);
}

void HistoryScreen::copyCurrent(const QString& id)
{
    if (const auto record = find(id))
        model_.copy(record->finalText);
}

void HistoryScreen::copyShown(const QString& id)
{
    if (const auto record = find(id)) {
        const auto versions = record->allVersions();
        // The index is the stored choice clamped to the last version, or the last version when
        // nothing is stored.
        model_.copy(versions[HistoryQueries::shownIndex(model_.services().ui.shownVersion(), record->id, versions.size())]
                .finalText);
    }
}

void HistoryScreen::copyRaw(const QString& id)
{
    if (const auto record = find(id)) {
        const auto versions = record->allVersions();
        // Uses the same index choice as copyShown but copies that version's raw text.
        model_.copy(versions[HistoryQueries::shownIndex(model_.services().ui.shownVersion(), record->id, versions.size())]
                .rawText);
    }
}

void HistoryScreen::toggleRaw(const QString& id)
{
    if (const auto record = find(id))
        model_.toggleRaw(*record);
}

void HistoryScreen::play(const QString& id)
{
    if (const auto record = find(id))
        model_.play(*record);
}

void HistoryScreen::remove(const QString& id)
{
    if (const auto record = find(id))
        model_.remove(*record);
}

void HistoryScreen::showVersion(const QString& id, int index)
{
    // Negative indices are ignored before the conversion to size_t, where they would wrap.
    if (const auto record = find(id); record && index >= 0)
        model_.showVersion(*record, static_cast<std::size_t>(index));
}

void HistoryScreen::restoreShown(const QString& id)
{
    if (const auto record = find(id))
        model_.restoreVersion(*record,
            HistoryQueries::shownIndex(model_.services().ui.shownVersion(), record->id, record->allVersions().size()));
}

void HistoryScreen::startEditing(const QString& id)
{
    if (const auto record = find(id))
        model_.startEditing(*record);
}

void HistoryScreen::setDraft(const QString& text)
{
    model_.setDraft(text.toStdString());
}

void HistoryScreen::addTerm(const QString& word)
{
    model_.addTerm(word.toStdString());
}

QVariantMap HistoryScreen::rerunMenu(const QString& id) const
{
    const auto record = find(id);
    if (!record)
        return {};
    const RerunMenu menu = model_.rerunMenu(*record);
    QVariantList modes;
    for (const auto& item : menu.modes)
        modes.append(QVariantMap{{"id", q(item.modeID.string())}, {"title", q(item.title)}, {"checked", item.checked},
            {"enabled", item.enabled}});
    QVariantList engines;
    for (const auto& item : menu.engines)
        engines.append(QVariantMap{{"id", q(item.engineID)}, {"title", q(item.title)}});
    return {{"modes", modes}, {"engines", engines}, {"enginesEnabled", menu.enginesEnabled}};
}

void HistoryScreen::rerun(const QString& id, const QString& modeID)
{
    const auto record = find(id);
    const auto mode = Uuid::parse(modeID.toStdString());
    if (!record || !mode)
        return;
    // Only a voice mode is rerun; an id that matches none of them does nothing.
    for (const Mode& candidate : model_.voiceModes())
        if (candidate.id == *mode) {
            model_.rerun(*record, candidate);
            return;
        }
}

void HistoryScreen::retranscribe(const QString& id, const QString& engineID)
{
    if (const auto record = find(id))
        model_.retranscribe(*record, engineID.toStdString());
}

} // namespace orvane::history

/*
 * Presents the history as a flat Qt list model. rows_, a HistoryRows fed by the page reader, lays
 * out day-title rows and record rows, and data() answers each role from them and from the shared
 * HistoryUIState. The model keeps its own copies of the expanded, hovered, editing, raw-shown and
 * shown-version state. When the observer reports a change, these copies let it repaint exactly the
 * rows whose state left or arrived. rowCount_ is the count Qt has been told; it is kept apart from
 * rows_ so it only changes between the begin and end calls of an insert or reset.
 */
#include "app/history/HistoryListModel.h"

#include <QStringList>
#include <algorithm>

#include "app/history/HistoryQueries.h"
#include "app/history/NewWords.h"
#include "app/history/RecordTexts.h"

namespace orvane::history {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

HistoryListModel::HistoryListModel(
    HistoryViewModel& model, const DateTexts& dates, HistoryDigest::PageReader read, QObject* parent)
    : QAbstractListModel(parent)
    , model_(model)
    , dates_(dates)
    , rows_(std::move(read))
{
    // The lambda holds this, and the destructor removes it, so no change reaches a destroyed
    // model. Only didChange notifications repaint rows.
    uiObserver_ = model_.services().ui.observers().add([this](ui::HistoryUIState::Field field, ui::Change change) {
        if (change == ui::Change::didChange)
            uiChanged(field);
    });
}

HistoryListModel::~HistoryListModel()
{
    model_.services().ui.observers().remove(uiObserver_);
}

void HistoryListModel::show(const std::optional<std::vector<Uuid>>& matching, Date now)
{
    const ui::HistoryUIState& ui = model_.services().ui;
    now_ = now;
    // These snapshots of the old layout decide below how small a change Qt can be told of.
    const std::vector<HistoryRows::Row> rowsBefore = rows_.rows();
    const std::vector<std::string> titlesBefore = rows_.titles();
    const std::vector<Uuid> idsBefore = rows_.shownIDs();

    rows_.show(matching, ui.modeFilter(), dates_, now);
    expanded_ = ui.expandedRecordID();
    hovered_ = ui.hoveredRecordID();
    editing_ = ui.editingRecordID();
    rawShown_ = ui.rawShownRecordID();
    shownVersion_ = ui.shownVersion();

    // Same layout: only the contents may differ, since the UI state was read anew. All rows are
    // repainted in place.
    if (rows_.rows() == rowsBefore && rows_.titles() == titlesBefore && rows_.shownIDs() == idsBefore) {
        if (!rowsBefore.empty())
            emit dataChanged(index(0), index(static_cast<int>(rowsBefore.size()) - 1));
        return;
    }
    auto startsWith = [](const auto& whole, const auto& part) {
        return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
    };
    const int count = static_cast<int>(rows_.rows().size());
    // The new layout extends the old one. For example, 50 rows becoming 80 with the first 50
    // unchanged repaints rows 0 to 49 and inserts rows 50 to 79. An empty old list never takes
    // this path.
    if (!rowsBefore.empty() && startsWith(rows_.rows(), rowsBefore) && startsWith(rows_.titles(), titlesBefore)
        && startsWith(rows_.shownIDs(), idsBefore)) {
        emit dataChanged(index(0), index(rowCount_ - 1));
        beginInsertRows({}, rowCount_, count - 1);
        rowCount_ = count;
        endInsertRows();
        return;
    }
    // Anything else, including removed or reordered rows, resets the whole view.
    beginResetModel();
    rowCount_ = count;
    endResetModel();
}

void HistoryListModel::refreshRecords()
{
    // Every row is announced as changed, so views ask data() again for what rows_ now holds.
    rows_.forgetRecords();
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1));
}

int HistoryListModel::rowOf(const Uuid& id) const
{
    const auto row = rows_.rowOf(id);
    // Returns -1 when the id has no row.
    return row ? static_cast<int>(*row) : -1;
}

const HistoryRecord* HistoryListModel::recordAt(int row) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.rows().size())
        return nullptr;
    const auto& entry = rows_.rows()[static_cast<std::size_t>(row)];
    // Returns null for out-of-range rows, for day rows (record < 0) and for records rows_ cannot
    // give.
    return entry.record < 0 ? nullptr : rows_.record(static_cast<std::size_t>(entry.record));
}

void HistoryListModel::refreshRecord(const std::optional<Uuid>& id)
{
    // No id, or an id with no row shown, does nothing.
    if (!id)
        return;
    if (const int row = rowOf(*id); row >= 0)
        emit dataChanged(index(row), index(row));
}

void HistoryListModel::uiChanged(ui::HistoryUIState::Field field)
{
    using Field = ui::HistoryUIState::Field;
    const ui::HistoryUIState& ui = model_.services().ui;
    // Repaints the row that lost the state and the one that gained it, only once if they are the
    // same. For example, hover moving from A to B repaints A, then B.
    auto swap = [this](std::optional<Uuid>& seen, const std::optional<Uuid>& now) {
        const auto before = seen;
        seen = now;
        refreshRecord(before);
        if (now != before)
            refreshRecord(now);
    };
    switch (field) {
    case Field::expandedRecordID: swap(expanded_, ui.expandedRecordID()); break;
    case Field::hoveredRecordID: swap(hovered_, ui.hoveredRecordID()); break;
    case Field::editingRecordID: swap(editing_, ui.editingRecordID()); break;
    case Field::rawShownRecordID: swap(rawShown_, ui.rawShownRecordID()); break;
    // Only the record being edited shows the draft.
    case Field::editDraft: refreshRecord(ui.editingRecordID()); break;
    case Field::shownVersion: {
        // shownVersion maps ids to a version index. Rows whose entry was dropped, changed or added
        // are repainted; the rest are left alone.
        const auto before = std::exchange(shownVersion_, ui.shownVersion());
        for (const auto& [id, index] : before)
            if (!shownVersion_.contains(id) || shownVersion_.at(id) != index)
                refreshRecord(id);
        for (const auto& [id, index] : shownVersion_)
            if (!before.contains(id))
                refreshRecord(id);
        break;
    }
    default: break;
    }
}

int HistoryListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: no item has children.
    return parent.isValid() ? 0 : rowCount_;
}

QVariant HistoryListModel::data(const QModelIndex& index, int role) const
{
    // Bounded by rowCount_, the count Qt knows, not by the size of rows_.
    if (!index.isValid() || index.row() >= rowCount_)
        return {};
    const auto& row = rows_.rows()[static_cast<std::size_t>(index.row())];
    if (row.record < 0) {
        switch (role) {
        case isDayRole: return true;
        case titleRole: return q(rows_.titles()[row.title]);
        // Day rows have no id, so "day:" followed by the title serves as their key.
        case recordIDRole: return QStringLiteral("day:") + q(rows_.titles()[row.title]);
        default: return {};
        }
    }
    if (role == recordIDRole)
        return q(rows_.idAt(static_cast<std::size_t>(row.record)).string());
    const HistoryRecord* record = rows_.record(static_cast<std::size_t>(row.record));
    if (!record)
        return role == isDayRole ? QVariant(false) : QVariant();
    return recordData(*record, role);
}

QVariant HistoryListModel::recordData(const HistoryRecord& record, int role) const
{
    const ui::HistoryUIState& ui = model_.services().ui;
    auto shown = [&] {
        const auto versions = record.allVersions();
        // Reads the live UI state, not the copies kept for repainting. shownIndex gives the index
        // of the record's version to show.
        return versions[HistoryQueries::shownIndex(ui.shownVersion(), record.id, versions.size())];
    };
    switch (role) {
    case isDayRole: return false;
    case titleRole: return {};
    case recordIDRole: return q(record.id.string());
    case timeRole: return q(dates_.time(record.date));
    case previewRole: return q(RecordTexts::preview(record));
    case previewSecondaryRole: return RecordTexts::previewIsSecondary(record);
    case notInsertedRole: return !record.inserted;
    case appNameRole: return record.appName ? q(*record.appName) : QString();
    case expandedRole: return ui.expandedRecordID() == record.id;
    case hoveredRole: return ui.hoveredRecordID() == record.id;
    // Editing shows only while the same record is also expanded.
    case editingRole: return ui.editingRecordID() == record.id && ui.expandedRecordID() == record.id;
    case hasAudioRole: return model_.hasAudio(record);
    case metaRole: return q(RecordTexts::meta(record, dates_.time(record.date)));
    case modeEngineRole: {
        const HistoryVersion version = shown();
        std::string line = version.modeName;
        const std::string engine = version.engineID.empty() ? std::string() : model_.engineTitle(version.engineID);
        // The two parts are joined only when both exist, as "mode · engine"; otherwise whichever
        // one is there is shown alone.
        if (!line.empty() && !engine.empty())
            line += " · ";
        return q(line + engine);
    }
    case shownTextRole: {
        const std::string text = shown().finalText;
        return q(text.empty() ? std::string(RecordTexts::emptyText) : text);
    }
    case rawTextRole: return q(shown().rawText);
    case rawShownRole: return ui.rawShownRecordID() == record.id;
    case hasRawRole: return !shown().rawText.empty();
    case rawDiffersRole: {
        const HistoryVersion version = shown();
        return version.rawText != version.finalText;
    }
    case versionCountRole: return static_cast<int>(record.allVersions().size());
    case shownIndexRole:
        return static_cast<int>(HistoryQueries::shownIndex(ui.shownVersion(), record.id, record.allVersions().size()));
    case currentModeRole: return q(record.modeName);
    case warningRole: {
        const auto warning = RecordTexts::warning(record);
        return warning ? q(*warning) : QString();
    }
    case draftRole: return q(ui.editDraft());
    case suggestionsRole: {
        QStringList words;
        for (const std::string& word : NewWords::of(record.finalText, ui.editDraft())) {
            // Checked before appending, so at most NewWords::shown words go out.
            if (static_cast<std::size_t>(words.size()) == NewWords::shown)
                break;
            words << q(word);
        }
        return words;
    }
    case hasDraftRole: return model_.hasUnsavedDraft(record.id);
    default: return {};
    }
}

QHash<int, QByteArray> HistoryListModel::roleNames() const
{
    // These are the names views bind to, and each one must pair with its role above.
    return {
        {isDayRole, "isDay"},
        {titleRole, "title"},
        {recordIDRole, "recordID"},
        {timeRole, "time"},
        {previewRole, "preview"},
        {previewSecondaryRole, "previewSecondary"},
        {notInsertedRole, "notInserted"},
        {appNameRole, "appName"},
        {expandedRole, "expanded"},
        {hoveredRole, "hovered"},
        {editingRole, "editing"},
        {hasAudioRole, "hasAudio"},
        {metaRole, "meta"},
        {modeEngineRole, "modeEngine"},
        {shownTextRole, "shownText"},
        {rawTextRole, "rawText"},
        {rawShownRole, "rawShown"},
        {hasRawRole, "hasRaw"},
        {rawDiffersRole, "rawDiffers"},
        {versionCountRole, "versionCount"},
        {shownIndexRole, "shownIndex"},
        {currentModeRole, "currentMode"},
        {warningRole, "warning"},
        {draftRole, "draft"},
        {suggestionsRole, "suggestions"},
        {hasDraftRole, "hasDraft"},
    };
}

} // namespace orvane::history

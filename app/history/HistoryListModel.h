#pragma once

// The history list as the window's list view reads it: day titles and
// records, one row each, for the search and mode filter of the window's UI
// state. A row's values are worked out when the view asks for them, so only
// the rows on screen cost anything; a change of a row's UI state (expanded,
// hovered, edited, version shown, raw text shown) refreshes that row alone.
// Main thread only.

#include <QAbstractListModel>
#include <memory>
#include <optional>
#include <vector>

#include "app/history/DateTexts.h"
#include "app/history/HistoryRows.h"
#include "app/history/HistoryViewModel.h"

namespace orvane::history {

class HistoryListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        isDayRole = Qt::UserRole + 1,
        titleRole,
        recordIDRole,
        timeRole,
        previewRole,
        previewSecondaryRole,
        notInsertedRole,
        appNameRole,
        expandedRole,
        hoveredRole,
        editingRole,
        hasAudioRole,
        metaRole,
        modeEngineRole,
        shownTextRole,
        rawTextRole,
        rawShownRole,
        hasRawRole,
        rawDiffersRole,
        versionCountRole,
        shownIndexRole,
        currentModeRole,
        warningRole,
        draftRole,
        suggestionsRole,
        hasDraftRole,
    };

    HistoryListModel(HistoryViewModel& model, const DateTexts& dates, HistoryDigest::PageReader read,
        QObject* parent = nullptr);
    ~HistoryListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A new summary of the stored records; the rows follow at the next `show`.
    void setDigest(std::shared_ptr<const HistoryDigest> digest) { rows_.setDigest(std::move(digest)); }
    const HistoryDigest& digest() const { return rows_.digest(); }
    // The rows for a search (the ids it found; none: no search) and the mode
    // filter of the UI state, as of `now`. Rows that stay where they were are
    // refreshed in place, so the view keeps its place; rows that only follow
    // those shown (the whole history after its newest records) are added
    // after them, so the rows made for the view stay.
    void show(const std::optional<std::vector<Uuid>>& matching, Date now);
    // Reads the shown records again.
    void refreshRecords();
    // The row showing a record; -1 when none does.
    int rowOf(const Uuid& id) const;
    // The record a row shows, or nullptr.
    const HistoryRecord* recordAt(int row) const;

private:
    void uiChanged(ui::HistoryUIState::Field field);
    void refreshRecord(const std::optional<Uuid>& id);
    QVariant recordData(const HistoryRecord& record, int role) const;

    HistoryViewModel& model_;
    const DateTexts& dates_;
    HistoryRows rows_;
    // The rows the view knows of: behind `rows_` while rows are being added.
    int rowCount_ = 0;
    Date now_ = 0;
    // The UI state as the rows last showed it.
    std::optional<Uuid> expanded_, hovered_, editing_, rawShown_;
    std::map<Uuid, int> shownVersion_;
    int uiObserver_ = 0;
};

} // namespace orvane::history

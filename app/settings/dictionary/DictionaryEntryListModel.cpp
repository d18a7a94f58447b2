/*
 * Exposes the visible dictionary entries as rows for QML and forwards row edits to a
 * DictionaryRowEditor built for each call. rows derives every row from the store and the UI state,
 * applying the page's filter and marking duplicate forms and the current drop target; refresh
 * compares the result with the last one and emits as little as it can. Edits go through withRow by
 * entry id and change the store or the UI state; the rows themselves change only when refresh is
 * called. flow lays out a row's chips for the QML side.
 */
#include "app/settings/dictionary/DictionaryEntryListModel.h"

#include <QVariantMap>
#include <map>

#include "app/settings/dictionary/DictionaryInput.h"
#include "app/settings/dictionary/DictionaryPageEditor.h"
#include "app/settings/dictionary/DictionaryRowEditor.h"
#include "app/settings/dictionary/FlowLayout.h"
#include "app/settings/dictionary/FormPayload.h"

namespace orvane::settings {

DictionaryEntryListModel::DictionaryEntryListModel(SettingsStore& store, ui::SettingsUIState& ui, QObject* parent)
    : QAbstractListModel(parent)
    , store_(store)
    , ui_(ui)
{
    // Only reads the rows once; nothing here observes the store, so later changes reach the view
    // only through refresh.
    rows_ = rows();
}

std::vector<DictionaryEntryListModel::Row> DictionaryEntryListModel::rows() const
{
    const auto& dictionary = store_.settings().text.dictionary;
    // The filter, group ids and duplicate forms are computed once per rebuild and shared by all
    // entries.
    const auto filter = DictionaryPageEditor::resolved(ui_.dictionaryFilter(), dictionary);
    const auto groupIDs = DictionaryPageEditor::groupIDs(dictionary);
    const auto duplicates = dictionary.duplicateForms();
    std::map<Uuid, int> seen;
    std::vector<Row> rows;
    for (const auto& entry : dictionary.entries) {
        // The occurrence is counted before the visibility check, so a key does not shift when the
        // filter hides an earlier entry with the same id; two entries with one id get the keys
        // "id#0" and "id#1".
        const int occurrence = seen[entry.id]++;
        if (!DictionaryPageEditor::visible(entry, filter, groupIDs))
            continue;
        // A row editor is built here only to read the tooltip, draft and form-field state for this
        // entry.
        DictionaryRowEditor row(store_, ui_, entry.id);
        Row out;
        out.entryID = QString::fromStdString(entry.id.string());
        out.key = out.entryID + "#" + QString::number(occurrence);
        // An entry without a replacement is shown as a hint.
        out.hint = !entry.isReplacement();
        for (const auto& form : entry.forms) {
            out.chips.push_back(QVariantMap{
                {"form", QString::fromStdString(form)},
                {"duplicate", DictionaryRowEditor::isDuplicate(form, duplicates)},
                {"tooltip", QString::fromStdString(row.chipTooltip(form, duplicates))},
                {"payload", QString::fromStdString(FormPayload{entry.id, form}.text())},
            });
        }
        // An entry without a replacement shows an empty string.
        out.replacement = QString::fromStdString(entry.replacement.value_or(""));
        out.draft = QString::fromStdString(row.draft());
        out.showsFormField = row.showsFormField();
        out.dropTarget = ui_.dictionaryDropTarget() == entry.id;
        rows.push_back(std::move(out));
    }
    return rows;
}

void DictionaryEntryListModel::refresh()
{
    auto next = rows();
    // Identical rows emit nothing.
    if (next == rows_)
        return;
    // Rows are matched by key in order: any difference in the key sequence, including its length,
    // resets the model; otherwise only rows whose contents changed get dataChanged, one row at a
    // time.
    const bool sameKeys = next.size() == rows_.size()
        && std::equal(
            next.begin(), next.end(), rows_.begin(), [](const Row& a, const Row& b) { return a.key == b.key; });
    if (!sameKeys) {
        beginResetModel();
        rows_ = std::move(next);
        endResetModel();
        return;
    }
    for (std::size_t i = 0; i < next.size(); ++i) {
        if (next[i] == rows_[i])
            continue;
        rows_[i] = std::move(next[i]);
        emit dataChanged(index(static_cast<int>(i)), index(static_cast<int>(i)));
    }
}

int DictionaryEntryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant DictionaryEntryListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case KeyRole: return row.key;
    case EntryIDRole: return row.entryID;
    case ChipsRole: return row.chips;
    case HintRole: return row.hint;
    case ReplacementRole: return row.replacement;
    case DraftRole: return row.draft;
    case ShowsFormFieldRole: return row.showsFormField;
    case DropTargetRole: return row.dropTarget;
    default: return {};
    }
}

QHash<int, QByteArray> DictionaryEntryListModel::roleNames() const
{
    return {{KeyRole, "key"}, {EntryIDRole, "entryID"}, {ChipsRole, "chips"}, {HintRole, "hint"},
        {ReplacementRole, "replacement"}, {DraftRole, "draft"}, {ShowsFormFieldRole, "showsFormField"},
        {DropTargetRole, "dropTarget"}};
}

void DictionaryEntryListModel::withRow(const QString& entryID, const std::function<void(DictionaryRowEditor&)>& work)
{
    const auto id = Uuid::parse(entryID.toStdString());
    // An entry id that does not parse changes nothing.
    if (!id)
        return;
    DictionaryRowEditor row(store_, ui_, *id);
    work(row);
}

void DictionaryEntryListModel::report(const std::optional<std::string>& problem)
{
    // An empty string reports that the input was accepted.
    emit inputRefused(problem ? QString::fromStdString(*problem) : QString());
}

void DictionaryEntryListModel::setDraft(const QString& entryID, const QString& text)
{
    withRow(entryID, [&](DictionaryRowEditor& row) { report(row.setDraft(text.toStdString())); });
}

void DictionaryEntryListModel::commitDraft(const QString& entryID)
{
    withRow(entryID, [&](DictionaryRowEditor& row) { report(row.commitDraft()); });
}

void DictionaryEntryListModel::removeForm(const QString& entryID, int index)
{
    withRow(entryID, [&](DictionaryRowEditor& row) { row.removeForm(index); });
}

void DictionaryEntryListModel::deleteEntry(const QString& entryID)
{
    withRow(entryID, [&](DictionaryRowEditor& row) { row.remove(); });
}

void DictionaryEntryListModel::setReplacement(const QString& entryID, const QString& text)
{
    withRow(entryID, [&](DictionaryRowEditor& row) { row.setReplacement(text.toStdString()); });
}

void DictionaryEntryListModel::moveToGroup(const QString& entryID, const QString& groupID)
{
    withRow(entryID, [&](DictionaryRowEditor& row) { row.moveToGroup(Uuid::parse(groupID.toStdString())); });
}

bool DictionaryEntryListModel::drop(const QString& entryID, const QStringList& items)
{
    // Stays false when the entry id does not parse, since the editor is never called.
    bool moved = false;
    std::vector<std::string> texts;
    for (const auto& item : items)
        texts.push_back(item.toStdString());
    withRow(entryID, [&](DictionaryRowEditor& row) { moved = row.drop(texts); });
    return moved;
}

void DictionaryEntryListModel::setHovered(const QString& entryID, bool inside)
{
    withRow(entryID, [&](DictionaryRowEditor& row) { row.setHovered(inside); });
}

void DictionaryEntryListModel::setDropTargeted(const QString& entryID, bool inside)
{
    withRow(entryID, [&](DictionaryRowEditor& row) { row.setDropTargeted(inside); });
}

double DictionaryEntryListModel::draftWidth(double measured) const
{
    return DictionaryInput::draftWidth(measured);
}

QVariantMap DictionaryEntryListModel::flow(const QVariantList& sizes, double width) const
{
    // The row's chips: 4 apart, a lone last chip keeps its neighbour.
    const FlowLayout layout{4, true};
    std::vector<FlowSize> items;
    for (const auto& size : sizes) {
        const auto map = size.toMap();
        // A missing width or height reads as 0.
        items.push_back({map.value("width").toDouble(), map.value("height").toDouble()});
    }
    QVariantList points;
    for (const auto& point : layout.place(items, width))
        points.push_back(QVariantMap{{"x", point.x}, {"y", point.y}});
    const auto needed = layout.sizeThatFits(items, width);
    // Returns the chip positions in input order together with the size the chips need at that
    // width.
    return {{"points", points}, {"width", needed.width}, {"height", needed.height}};
}

} // namespace orvane::settings

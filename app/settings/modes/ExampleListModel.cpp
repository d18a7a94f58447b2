/*
 * Turns one mode's examples into list rows. sync builds new rows, each tagged with how many
 * earlier rows shared its id, and compares only the (id, occurrence) keys with the current rows. A
 * different key sequence resets the model; the same sequence is updated in place, with dataChanged
 * emitted only for rows whose texts or open and hovered flags differ. data derives the one-line
 * and placeholder forms on each call.
 */
#include "app/settings/modes/ExampleListModel.h"

#include <algorithm>
#include <map>

#include "core/common/TextServices.h"

namespace orvane::modes {

namespace {

constexpr const char* saidPlaceholder = "как сказал";
constexpr const char* writtenPlaceholder = "как должно стать";

QString shown(const std::string& text, const char* placeholder)
{
    const std::string line = ExampleListModel::oneLine(text);
    // A text that is empty or only white space shows its placeholder instead.
    return QString::fromStdString(line.empty() ? std::string(placeholder) : line);
}

} // namespace

ExampleListModel::ExampleListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

std::string ExampleListModel::oneLine(std::string_view text)
{
    const std::string trimmed = TextServices::trimmed(text);
    std::string out;
    for (std::size_t i = 0; i < trimmed.size(); ++i) {
        const char c = trimmed[i];
        if (c == '\r' || c == '\n') {
            // A CRLF pair counts as one break, so "a\r\nb" becomes "a ⏎ b" and not two markers.
            if (c == '\r' && i + 1 < trimmed.size() && trimmed[i + 1] == '\n')
                ++i;
            out += " ⏎ ";
        } else {
            out += c;
        }
    }
    return out;
}

int ExampleListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: any valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ExampleListModel::data(const QModelIndex& index, int role) const
{
    // Out-of-range rows yield an empty QVariant instead of reading past rows_.
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size()))
        return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case exampleIdRole: return QString::fromStdString(row.id.string());
    case saidRole: return QString::fromStdString(row.said);
    case writtenRole: return QString::fromStdString(row.written);
    case saidShownRole: return shown(row.said, saidPlaceholder);
    case writtenShownRole: return shown(row.written, writtenPlaceholder);
    // Emptiness follows the one-line form, so a text of only spaces or line breaks counts as
    // empty.
    case saidEmptyRole: return oneLine(row.said).empty();
    case writtenEmptyRole: return oneLine(row.written).empty();
    case openRole: return row.open;
    case hoveredRole: return row.hovered;
    default: return {};
    }
}

QHash<int, QByteArray> ExampleListModel::roleNames() const
{
    return {{exampleIdRole, "exampleId"}, {saidRole, "said"}, {writtenRole, "written"},
        {saidShownRole, "saidShown"}, {writtenShownRole, "writtenShown"}, {saidEmptyRole, "saidEmpty"},
        {writtenEmptyRole, "writtenEmpty"}, {openRole, "open"}, {hoveredRole, "hovered"}};
}

void ExampleListModel::sync(
    const std::vector<ModeExample>& examples, const std::optional<Uuid>& open, const std::optional<Uuid>& hovered)
{
    std::vector<Row> rows;
    std::map<Uuid, int> seen;
    for (const ModeExample& example : examples) {
        // occurrence counts earlier examples with the same id: ids a, b, a give occurrences 0, 0,
        // 1.
        const int occurrence = seen[example.id]++;
        // Only the first row of a repeated id opens; edits reach that one too.
        rows.push_back(Row{example.id, occurrence, example.said, example.written,
            occurrence == 0 && open == example.id, occurrence == 0 && hovered == example.id});
    }
    // The keys ignore texts and flags, so typing in an example keeps the keys equal and the rows
    // are not reset.
    const bool sameKeys = rows.size() == rows_.size()
        && std::equal(rows.begin(), rows.end(), rows_.begin(),
            [](const Row& a, const Row& b) { return a.id == b.id && a.occurrence == b.occurrence; });
    if (!sameKeys) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
        return;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Row's defaulted == compares every field, so only rows that really changed emit.
        if (rows[i] == rows_[i])
            continue;
        rows_[i] = rows[i];
        const QModelIndex at = index(static_cast<int>(i));
        emit dataChanged(at, at);
    }
}

} // namespace orvane::modes

/*
 * Presents the stored microphone priority list as rows with position, icon, name, connection
 * status and the row recording would use, and handles reordering and forgetting. A store observer
 * calls reload to re-read the list and the connected devices; a UI-state observer on the drag id
 * and translation repaints only the drag roles. During a drag nothing is stored: dragMoved records
 * the dragged id and distance in the UI state, offset and dropIndex derive each row's shift from
 * them, and dragEnded writes the reordered list once and clears the drag.
 */
#include "app/settings/audio/MicPriorityListModel.h"

#include "core/settings/DragReorder.h"
#include "core/settings/MicPriority.h"

#include <algorithm>

namespace orvane::settings {

namespace {

using Field = ui::SettingsUIState::Field;

// The system-default entry is a row of the list, marked by its reserved id.
bool isSystem(const KnownMic& mic)
{
    return mic.id == MicPriority::systemDefaultID;
}

// The position of the first entry with that id, none when absent.
std::optional<int> indexOf(const std::vector<KnownMic>& list, const std::string& id)
{
    const auto found = std::find_if(list.begin(), list.end(), [&id](const KnownMic& m) { return m.id == id; });
    if (found == list.end())
        return std::nullopt;
    return static_cast<int>(found - list.begin());
}

} // namespace

MicPriorityListModel::MicPriorityListModel(SettingsStore& store, ui::SettingsUIState& ui,
    std::function<std::set<std::string>()> connected, QObject* parent)
    : QAbstractListModel(parent)
    , store_(store)
    , ui_(ui)
    , connectedUIDs_(std::move(connected))
    , storeObserver_(store.addObserver([this] { reload(); }))
    , uiObserver_(ui.observers().add([this](Field field, ui::Change change) {
        if (change == ui::Change::didChange && (field == Field::micDragID || field == Field::micDragTranslation))
            dragStateChanged();
    }))
{
    reload();
}

MicPriorityListModel::~MicPriorityListModel()
{
    ui_.observers().remove(uiObserver_);
    store_.removeObserver(storeObserver_);
}

void MicPriorityListModel::refresh()
{
    reload();
}

void MicPriorityListModel::reload()
{
    // The connected set is read on every reload, so a store change also picks up devices plugged
    // in since the last reload.
    std::set<std::string> connected = connectedUIDs_ ? connectedUIDs_() : std::set<std::string>{};
    const auto& list = store_.settings().audio.micPriority;
    // A changed list resets the whole model, since rows may have moved or vanished; an unchanged
    // list only re-reads connection and choice and repaints every row in place.
    if (list != rows_) {
        beginResetModel();
        rows_ = list;
        connected_ = std::move(connected);
        chosen_ = MicPriority::pick(rows_, connected_);
        endResetModel();
        return;
    }
    connected_ = std::move(connected);
    chosen_ = MicPriority::pick(rows_, connected_);
    if (!rows_.empty())
        emit dataChanged(index(0), index(rowCount() - 1));
}

void MicPriorityListModel::dragStateChanged()
{
    if (!rows_.empty())
        emit dataChanged(index(0), index(rowCount() - 1), {DraggedRole, OffsetRole, DividerRole});
    emit dragChanged();
}

int MicPriorityListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant MicPriorityListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int i = index.row();
    const KnownMic& mic = rows_[static_cast<std::size_t>(i)];
    const bool system = isSystem(mic);
    // The system default counts as connected regardless of the device set.
    const bool connected = system || connected_.contains(mic.id);
    bool chosen = false;
    if (system) {
        // The system row is marked chosen only when pick chose no microphone and no row above it
        // is connected.
        chosen = !chosen_ && std::none_of(rows_.begin(), rows_.begin() + i,
                                 [this](const KnownMic& above) { return connected_.contains(above.id); });
    } else {
        chosen = chosen_ == mic.id;
    }
    QString statusKind;
    // Status precedence: chosen, then a connected Bluetooth microphone, then disconnected, else
    // empty; a disconnected Bluetooth microphone shows as disconnected.
    if (chosen)
        statusKind = QStringLiteral("chosen");
    else if (connected && mic.isBluetooth)
        statusKind = QStringLiteral("bluetooth");
    else if (!connected)
        statusKind = QStringLiteral("disconnected");

    switch (role) {
    case MicIDRole: return QString::fromStdString(mic.id);
    case PositionRole: return QString::number(i + 1) + QLatin1Char('.');
    case IconRole:
        return system ? QStringLiteral("gearshape")
                      : (mic.isBluetooth ? QStringLiteral("airpodspro") : QStringLiteral("mic"));
    case NameRole:
    case Qt::DisplayRole: return system ? QStringLiteral("Системный по умолчанию") : QString::fromStdString(mic.name);
    case ConnectedRole: return connected;
    case StatusKindRole: return statusKind;
    case StatusRole:
        if (statusKind == QLatin1String("chosen"))
            return QStringLiteral("· будет использован");
        if (statusKind == QLatin1String("bluetooth"))
            return QStringLiteral("· Bluetooth, качество ниже");
        if (statusKind == QLatin1String("disconnected"))
            return QStringLiteral("· не подключён");
        return QString();
    // Only a disconnected microphone other than the system default can be forgotten.
    case CanForgetRole: return !system && !connected;
    case DraggedRole: return ui_.micDragID() == mic.id;
    case OffsetRole: return offset(i);
    // Dividers hide during a drag and under the last row.
    case DividerRole: return i < rowCount() - 1 && !dragging();
    default: return {};
    }
}

QHash<int, QByteArray> MicPriorityListModel::roleNames() const
{
    return {{MicIDRole, "micID"}, {PositionRole, "position"}, {IconRole, "icon"}, {NameRole, "name"},
        {ConnectedRole, "connected"}, {StatusRole, "status"}, {StatusKindRole, "statusKind"},
        {CanForgetRole, "canForget"}, {DraggedRole, "dragged"}, {OffsetRole, "offset"}, {DividerRole, "divider"}};
}

std::optional<int> MicPriorityListModel::draggedIndex() const
{
    if (!ui_.micDragID())
        return std::nullopt;
    // Looked up in the stored list rather than in rows_, so a dragged microphone removed from the
    // settings yields none.
    return indexOf(store_.settings().audio.micPriority, *ui_.micDragID());
}

std::optional<int> MicPriorityListModel::dropIndex() const
{
    const auto from = draggedIndex();
    if (!from || rows_.empty())
        return std::nullopt;
    // DragReorder::target turns the distance moved into a row index using the 30-point row height
    // and the row count.
    return DragReorder::target(*from, ui_.micDragTranslation(), rowHeightPoints, rowCount());
}

double MicPriorityListModel::offset(int row) const
{
    // The dragged row follows the pointer exactly; every other row gets the shift
    // DragReorder::offset gives for the current source and target.
    if (row >= 0 && row < rowCount() && ui_.micDragID() == rows_[static_cast<std::size_t>(row)].id)
        return ui_.micDragTranslation();
    const auto from = draggedIndex();
    const auto target = dropIndex();
    if (!from || !target)
        return 0;
    return DragReorder::offset(row, *from, *target, rowHeightPoints);
}

void MicPriorityListModel::dragMoved(int row, double translation)
{
    // Only the first call uses row to pick the dragged microphone; later calls keep that id and
    // update the distance alone.
    if (!ui_.micDragID()) {
        if (row < 0 || row >= rowCount())
            return;
        ui_.micDragID.set(rows_[static_cast<std::size_t>(row)].id);
    }
    ui_.micDragTranslation.set(translation);
}

void MicPriorityListModel::dragEnded()
{
    const std::vector<KnownMic> drawn = rows_;
    // The target is read before the drag state is cleared, because dropIndex depends on that
    // state.
    const auto target = dropIndex();
    std::vector<KnownMic> next = drawn;
    if (ui_.micDragID() && !drawn.empty() && target) {
        if (const auto from = indexOf(drawn, *ui_.micDragID()))
            next = DragReorder::moved(drawn, *from, *target);
    }
    // The drag state is reset whether or not the order changed; the store is written only when the
    // order differs, as one change.
    ui_.micDragID.set(std::nullopt);
    ui_.micDragTranslation.set(0.0);
    if (next != drawn) {
        AppSettings settings = store_.settings();
        settings.audio.micPriority = std::move(next);
        store_.set(std::move(settings));
    }
}

void MicPriorityListModel::cancelDrag()
{
    ui_.micDragID.set(std::nullopt);
    ui_.micDragTranslation.set(0.0);
}

void MicPriorityListModel::move(int from, int to)
{
    AppSettings settings = store_.settings();
    // The new order is derived from the stored list, not from the drawn rows, and written in one
    // set call.
    settings.audio.micPriority = DragReorder::moved(settings.audio.micPriority, from, to);
    store_.set(std::move(settings));
}

void MicPriorityListModel::moveUp(int row)
{
    move(row, row - 1);
}

void MicPriorityListModel::moveDown(int row)
{
    move(row, row + 1);
}

void MicPriorityListModel::forget(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    const std::string id = rows_[static_cast<std::size_t>(row)].id;
    AppSettings settings = store_.settings();
    // Removes every entry with the id, not only the tapped row, in a single write.
    std::erase_if(settings.audio.micPriority, [&id](const KnownMic& m) { return m.id == id; });
    store_.set(std::move(settings));
}

} // namespace orvane::settings

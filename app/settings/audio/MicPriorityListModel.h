#pragma once

// The microphone priority list: one row per stored microphone, the row that
// recording will use, a drag that only moves rows on screen until the drop
// writes the new order once, the screen reader's "Выше"/"Ниже" moves, and
// forgetting a microphone that is not connected. The drag lives in the
// settings window's UI state (the dragged id and the distance moved), so the
// rows redraw from it. Main thread only.

#include <QAbstractListModel>
#include <QString>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/uistate/SettingsUIState.h"
#include "core/settings/SettingsStore.h"

namespace orvane::settings {

class MicPriorityListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(bool dragging READ dragging NOTIFY dragChanged)
    Q_PROPERTY(double rowHeight READ rowHeight CONSTANT)
    Q_PROPERTY(double dragThreshold READ dragThreshold CONSTANT)

public:
    enum Role {
        MicIDRole = Qt::UserRole + 1,
        PositionRole,  // "1."
        IconRole,      // "gearshape", "airpodspro" or "mic"
        NameRole,
        ConnectedRole,
        StatusRole,     // "· будет использован", … or empty
        StatusKindRole, // "chosen", "bluetooth", "disconnected" or empty
        CanForgetRole,
        DraggedRole,
        OffsetRole,  // the row's vertical shift during a drag
        DividerRole, // a divider under the row
    };

    static constexpr double rowHeightPoints = 30;
    static constexpr double dragThresholdPoints = 3;

    // `connected` gives the UIDs of the input devices connected now.
    MicPriorityListModel(SettingsStore& store, ui::SettingsUIState& ui,
        std::function<std::set<std::string>()> connected, QObject* parent = nullptr);
    ~MicPriorityListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool dragging() const { return ui_.micDragID().has_value(); }
    double rowHeight() const { return rowHeightPoints; }
    double dragThreshold() const { return dragThresholdPoints; }

    // Where a drag would drop the dragged row now; none without a drag or
    // when the dragged microphone is gone from the settings.
    std::optional<int> dropIndex() const;
    // The vertical shift of row `row` during the current drag.
    double offset(int row) const;

    // The drag of row `row` moved `translation` points since it began
    // (positive downwards); the first call starts the drag.
    Q_INVOKABLE void dragMoved(int row, double translation);
    // The drag ended: the rows are put back and the new order, when it
    // differs, is written once.
    Q_INVOKABLE void dragEnded();
    // The list disappears: a drag in progress is dropped without a write.
    Q_INVOKABLE void cancelDrag();
    // The screen reader's moves: one change each, even at an end of the list.
    Q_INVOKABLE void moveUp(int row);
    Q_INVOKABLE void moveDown(int row);
    // Removes every entry with that row's id (one change).
    Q_INVOKABLE void forget(int row);
    // Reads the connected devices and the list again.
    Q_INVOKABLE void refresh();

signals:
    void dragChanged();

private:
    void reload();
    void dragStateChanged();
    void move(int from, int to);
    std::optional<int> draggedIndex() const;

    SettingsStore& store_;
    ui::SettingsUIState& ui_;
    std::function<std::set<std::string>()> connectedUIDs_;
    SettingsStore::ObserverId storeObserver_;
    ui::StateObservers<ui::SettingsUIState::Field>::Id uiObserver_;
    // The list the rows were drawn from and the connected set of that drawing.
    std::vector<KnownMic> rows_;
    std::set<std::string> connected_;
    std::optional<std::string> chosen_;
};

} // namespace orvane::settings

#pragma once

// The examples of one mode as list rows, in stored order, keyed by example
// id plus occurrence, with the display form of each text. When only texts or
// the open and hovered rows change, the rows stay and report their new data,
// so an editor in an open row keeps its focus while the user types.

#include <QAbstractListModel>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/Mode.h"

namespace orvane::modes {

class ExampleListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        exampleIdRole = Qt::UserRole + 1,
        saidRole,
        writtenRole,
        saidShownRole,    // one line, or the placeholder "как сказал"
        writtenShownRole, // one line, or the placeholder "как должно стать"
        saidEmptyRole,
        writtenEmptyRole,
        openRole,
        hoveredRole,
    };

    explicit ExampleListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void sync(const std::vector<ModeExample>& examples, const std::optional<Uuid>& open,
        const std::optional<Uuid>& hovered);

    // Trimmed of white space and line breaks at both ends, each remaining line
    // break shown as " ⏎ ".
    static std::string oneLine(std::string_view text);

private:
    struct Row {
        Uuid id;
        int occurrence;
        std::string said;
        std::string written;
        bool open;
        bool hovered;
        friend bool operator==(const Row&, const Row&) = default;
    };
    std::vector<Row> rows_;
};

} // namespace orvane::modes

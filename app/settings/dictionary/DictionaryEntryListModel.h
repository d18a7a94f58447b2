#pragma once

// The rows of the dictionary table: the entries the selected filter shows, in
// stored order, keyed by id plus occurrence (stored data may repeat an id).
// Each row's intents take the row's entry id and make that row's writes;
// a refused input is reported through `inputRefused`.

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <vector>

#include "app/uistate/SettingsUIState.h"
#include "core/settings/SettingsStore.h"

namespace orvane::settings {

class DictionaryEntryListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        EntryIDRole,
        ChipsRole,
        HintRole,
        ReplacementRole,
        DraftRole,
        ShowsFormFieldRole,
        DropTargetRole,
    };

    // One row as the table shows it. Each chip is a map with "form",
    // "duplicate", "tooltip" and "payload" (the text a drag of it carries).
    struct Row {
        QString key;
        QString entryID;
        QVariantList chips;
        bool hint = false;
        QString replacement;
        QString draft;
        bool showsFormField = false;
        bool dropTarget = false;
        friend bool operator==(const Row&, const Row&) = default;
    };

    DictionaryEntryListModel(SettingsStore& store, ui::SettingsUIState& ui, QObject* parent = nullptr);

    std::vector<Row> rows() const;
    void refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void setDraft(const QString& entryID, const QString& text);
    Q_INVOKABLE void commitDraft(const QString& entryID);
    Q_INVOKABLE void removeForm(const QString& entryID, int index);
    Q_INVOKABLE void deleteEntry(const QString& entryID);
    Q_INVOKABLE void setReplacement(const QString& entryID, const QString& text);
    // An empty group id moves the entry out of every group.
    Q_INVOKABLE void moveToGroup(const QString& entryID, const QString& groupID);
    // True when a dropped form really moved into this row.
    Q_INVOKABLE bool drop(const QString& entryID, const QStringList& items);
    Q_INVOKABLE void setHovered(const QString& entryID, bool inside);
    Q_INVOKABLE void setDropTargeted(const QString& entryID, bool inside);
    // The form field's width for its text measured that wide.
    Q_INVOKABLE double draftWidth(double measured) const;
    // Places the chips of a row: `sizes` are maps with "width" and "height";
    // gives "points" (a list of maps with "x" and "y", in item order), and
    // the "width" and "height" the chips need within `width`.
    Q_INVOKABLE QVariantMap flow(const QVariantList& sizes, double width) const;

signals:
    // Why an input was refused; an empty text after an accepted one.
    void inputRefused(const QString& hint);

private:
    void withRow(const QString& entryID, const std::function<void(class DictionaryRowEditor&)>& work);
    void report(const std::optional<std::string>& problem);

    SettingsStore& store_;
    ui::SettingsUIState& ui_;
    std::vector<Row> rows_;
};

} // namespace orvane::settings

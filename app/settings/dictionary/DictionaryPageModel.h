#pragma once

// The view-model of the dictionary page: the group list and the table as list
// models, the header, the new-entry row, the result line of import and export,
// the help text's hint counts and the learning switch. It keeps nothing of its
// own but the last refused input's hint: everything else is read from the
// settings store and the settings window's state after every change. Import
// reads the file off the main thread; the merge happens on the main thread.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>

#include "app/settings/dictionary/DictionaryEntryListModel.h"
#include "app/settings/dictionary/DictionaryFileDialogs.h"
#include "app/settings/dictionary/DictionaryGroupListModel.h"
#include "app/settings/dictionary/DictionaryPageEditor.h"
#include "app/uistate/SettingsUIState.h"
#include "core/settings/SettingsStore.h"

namespace orvane::settings {

class DictionaryPageModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* groups READ groups CONSTANT)
    Q_PROPERTY(QObject* entries READ entries CONSTANT)
    Q_PROPERTY(QString filterKind READ filterKind NOTIFY changed)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY changed)
    Q_PROPERTY(QString groupName READ groupName NOTIFY changed)
    Q_PROPERTY(QString selectedGroupID READ selectedGroupID NOTIFY changed)
    Q_PROPERTY(bool hasGroups READ hasGroups NOTIFY changed)
    Q_PROPERTY(QVariantList groupChoices READ groupChoices NOTIFY changed)
    Q_PROPERTY(QString newFrom READ newFrom NOTIFY changed)
    Q_PROPERTY(QString newTo READ newTo NOTIFY changed)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY changed)
    Q_PROPERTY(QString importExportMessage READ importExportMessage NOTIFY changed)
    Q_PROPERTY(bool hasMessage READ hasMessage NOTIFY changed)
    Q_PROPERTY(bool importing READ importing NOTIFY changed)
    Q_PROPERTY(QString inputHint READ inputHint NOTIFY changed)
    Q_PROPERTY(QString hintCountLine READ hintCountLine NOTIFY changed)
    Q_PROPERTY(bool hintsOverLimit READ hintsOverLimit NOTIFY changed)
    Q_PROPERTY(bool learnFromCorrections READ learnFromCorrections NOTIFY changed)

public:
    DictionaryPageModel(SettingsStore& store, ui::SettingsUIState& ui, std::unique_ptr<DictionaryFileDialogs> dialogs,
        QObject* parent = nullptr);
    ~DictionaryPageModel() override;

    QObject* groups() { return &groups_; }
    QObject* entries() { return &entries_; }
    DictionaryGroupListModel& groupList() { return groups_; }
    DictionaryEntryListModel& entryList() { return entries_; }

    // "all", "ungrouped" or "group", as resolved.
    QString filterKind() const;
    QString headerTitle() const;
    // The selected group's name as stored ("" when no group is selected).
    QString groupName() const;
    QString selectedGroupID() const;
    bool hasGroups() const;
    // The context menu's groups: maps with "id" and "name", in stored order.
    QVariantList groupChoices() const;
    QString newFrom() const;
    QString newTo() const;
    bool canAdd() const;
    QString importExportMessage() const;
    bool hasMessage() const;
    bool importing() const { return importing_; }
    QString inputHint() const { return inputHint_; }
    QString hintCountLine() const;
    bool hintsOverLimit() const;
    bool learnFromCorrections() const;

    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void selectUngrouped();
    Q_INVOKABLE void selectGroup(const QString& groupID);
    Q_INVOKABLE void addGroup();
    Q_INVOKABLE void setGroupName(const QString& name);
    Q_INVOKABLE void removeGroup(const QString& groupID);
    Q_INVOKABLE void setNewFrom(const QString& text);
    Q_INVOKABLE void setNewTo(const QString& text);
    Q_INVOKABLE void add();
    Q_INVOKABLE void importFile();
    Q_INVOKABLE void exportFile();
    Q_INVOKABLE void setLearnFromCorrections(bool on);

signals:
    void changed();
    // After an import's file was read and merged, or found unreadable.
    void importFinished();

private:
    void refresh();
    void setInputHint(const std::optional<std::string>& hint);

    SettingsStore& store_;
    ui::SettingsUIState& ui_;
    std::unique_ptr<DictionaryFileDialogs> dialogs_;
    DictionaryPageEditor editor_;
    DictionaryGroupListModel groups_;
    DictionaryEntryListModel entries_;
    QString inputHint_;
    bool importing_ = false;
    SettingsStore::ObserverId storeObserver_ = 0;
    ui::StateObservers<ui::SettingsUIState::Field>::Id uiObserver_ = 0;
};

} // namespace orvane::settings

/*
 * Connects the dictionary page's QML side to its editor, its group list and its entry list. The
 * constructor subscribes to the settings store and to the UI-state fields the page shows. Each
 * such change runs refresh, which rebuilds both lists and emits changed so that every property is
 * read again. Properties read the editor and the store on every call, except the input hint, which
 * is held here; it is set from the results of add and rename and from the entry list's
 * inputRefused signal. Imports read the file on a worker thread and merge on this object's thread;
 * exports run synchronously.
 */
#include "app/settings/dictionary/DictionaryPageModel.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include "app/settings/dictionary/DictionaryFile.h"
#include "app/settings/dictionary/DictionaryHints.h"
#include "core/common/OrvaneError.h"

namespace orvane::settings {

using ui::DictionaryFilter;
using Field = ui::SettingsUIState::Field;

namespace {

// What a read of the import file gives: its text, or why it cannot be read.
struct ImportRead {
    std::string text;
    std::optional<std::string> error;
};

} // namespace

DictionaryPageModel::DictionaryPageModel(
    SettingsStore& store, ui::SettingsUIState& ui, std::unique_ptr<DictionaryFileDialogs> dialogs, QObject* parent)
    : QObject(parent)
    , store_(store)
    , ui_(ui)
    , dialogs_(std::move(dialogs))
    , editor_(store, ui)
    , groups_(this)
    , entries_(store, ui, this)
{
    // The group list starts filled; after this, only the observers below refresh it.
    groups_.refresh(editor_.dictionary(), editor_.filter());
    // Any store change refreshes the page, whatever part of the settings it touched.
    storeObserver_ = store_.addObserver([this] { refresh(); });
    uiObserver_ = ui_.observers().add([this](Field field, ui::Change change) {
        // Only didChange on the fields the page shows triggers a refresh; other fields and other
        // kinds of change are ignored.
        if (change == ui::Change::didChange
            && (field == Field::dictionaryFilter || field == Field::newFormDrafts
                || field == Field::hoveredDictionaryRow || field == Field::dictionaryDropTarget
                || field == Field::newReplacementFrom || field == Field::newReplacementTo
                || field == Field::importExportMessage))
            refresh();
    });
    connect(&entries_, &DictionaryEntryListModel::inputRefused, this, [this](const QString& hint) {
        // An equal hint emits nothing, so a repeated refusal does not make the page read
        // everything again.
        if (hint != inputHint_) {
            inputHint_ = hint;
            emit changed();
        }
    });
}

DictionaryPageModel::~DictionaryPageModel()
{
    // Both observers capture this, so they are removed while the object still exists.
    store_.removeObserver(storeObserver_);
    ui_.observers().remove(uiObserver_);
}

void DictionaryPageModel::refresh()
{
    groups_.refresh(editor_.dictionary(), editor_.filter());
    entries_.refresh();
    emit changed();
}

void DictionaryPageModel::setInputHint(const std::optional<std::string>& hint)
{
    // No hint becomes an empty text, which clears a hint that was shown.
    const QString text = hint ? QString::fromStdString(*hint) : QString();
    if (text == inputHint_)
        return;
    inputHint_ = text;
    emit changed();
}

QString DictionaryPageModel::filterKind() const
{
    switch (editor_.filter().kind()) {
    case DictionaryFilter::Kind::all: return "all";
    case DictionaryFilter::Kind::ungrouped: return "ungrouped";
    case DictionaryFilter::Kind::group: return "group";
    }
    return "all";
}

QString DictionaryPageModel::headerTitle() const
{
    // Any filter other than ungrouped, a group included, gives "Все слова".
    return editor_.filter().kind() == DictionaryFilter::Kind::ungrouped ? QStringLiteral("Без группы")
                                                                        : QStringLiteral("Все слова");
}

QString DictionaryPageModel::groupName() const
{
    const auto filter = editor_.filter();
    if (filter.kind() != DictionaryFilter::Kind::group)
        return {};
    // The stored name is returned as it is, so an unnamed group gives an empty text here, not the
    // group list's "Без названия".
    for (const auto& group : editor_.dictionary().groups)
        if (group.id == *filter.groupID())
            return QString::fromStdString(group.name);
    return {};
}

QString DictionaryPageModel::selectedGroupID() const
{
    const auto filter = editor_.filter();
    // The result is empty unless the filter resolves to a group; the filter of a deleted group
    // resolves to all and so gives an empty text.
    return filter.groupID() ? QString::fromStdString(filter.groupID()->string()) : QString();
}

bool DictionaryPageModel::hasGroups() const
{
    return !editor_.dictionary().groups.empty();
}

QVariantList DictionaryPageModel::groupChoices() const
{
    QVariantList choices;
    for (const auto& group : editor_.dictionary().groups)
        choices.push_back(QVariantMap{
            {"id", QString::fromStdString(group.id.string())}, {"name", QString::fromStdString(group.name)}});
    return choices;
}

QString DictionaryPageModel::newFrom() const
{
    return QString::fromStdString(ui_.newReplacementFrom());
}

QString DictionaryPageModel::newTo() const
{
    return QString::fromStdString(ui_.newReplacementTo());
}

bool DictionaryPageModel::canAdd() const
{
    return editor_.canAdd();
}

QString DictionaryPageModel::importExportMessage() const
{
    // An absent message and an empty one both read as an empty text; hasMessage tells them apart.
    return QString::fromStdString(ui_.importExportMessage().value_or(""));
}

bool DictionaryPageModel::hasMessage() const
{
    return ui_.importExportMessage().has_value();
}

QString DictionaryPageModel::hintCountLine() const
{
    // The hints are recomputed from the whole dictionary on every read, and so is hintsOverLimit
    // below.
    return QString::fromStdString(DictionaryHints::of(editor_.dictionary()).countLine());
}

bool DictionaryPageModel::hintsOverLimit() const
{
    return DictionaryHints::of(editor_.dictionary()).overLimit();
}

bool DictionaryPageModel::learnFromCorrections() const
{
    return store_.settings().text.learnFromCorrections;
}

void DictionaryPageModel::selectAll()
{
    editor_.select(DictionaryFilter::all());
}

void DictionaryPageModel::selectUngrouped()
{
    editor_.select(DictionaryFilter::ungrouped());
}

void DictionaryPageModel::selectGroup(const QString& groupID)
{
    // Text that does not parse as an id is ignored.
    if (const auto id = Uuid::parse(groupID.toStdString()))
        editor_.select(DictionaryFilter::group(*id));
}

void DictionaryPageModel::addGroup()
{
    editor_.addGroup();
}

void DictionaryPageModel::setGroupName(const QString& name)
{
    const auto filter = editor_.filter();
    // Without a selected group there is nothing to rename. A successful rename clears the hint.
    if (filter.kind() == DictionaryFilter::Kind::group)
        setInputHint(editor_.renameGroup(*filter.groupID(), name.toStdString()));
}

void DictionaryPageModel::removeGroup(const QString& groupID)
{
    if (const auto id = Uuid::parse(groupID.toStdString()))
        editor_.removeGroup(*id);
}

void DictionaryPageModel::setNewFrom(const QString& text)
{
    // Setting the field notifies the UI observer, which refreshes the page.
    ui_.newReplacementFrom.set(text.toStdString());
}

void DictionaryPageModel::setNewTo(const QString& text)
{
    ui_.newReplacementTo.set(text.toStdString());
}

void DictionaryPageModel::add()
{
    setInputHint(editor_.add());
}

void DictionaryPageModel::importFile()
{
    // A second import started while one is running is ignored.
    if (importing_)
        return;
    const auto file = dialogs_->chooseImportFile();
    if (!file)
        return;
    // The flag is set and the old message cleared before the read starts, and changed is emitted
    // so the page reads the new state at once.
    importing_ = true;
    editor_.setMessage(std::nullopt);
    emit changed();
    // The file is read off the main thread. An OrvaneError becomes an ImportRead that carries its
    // message, so the continuation receives a value in both cases.
    QtConcurrent::run([file = *file] {
        try {
            return ImportRead{DictionaryFile::read(file), std::nullopt};
        } catch (const OrvaneError& error) {
            return ImportRead{{}, error.message()};
        }
    }).then(this, [this](const ImportRead& read) {
        // With this object as context, the continuation runs on this object's thread, where
        // mergeImported makes its single store write.
        importing_ = false;
        if (read.error)
            editor_.setMessage("Ошибка: " + *read.error);
        else
            editor_.setMessage("Добавлено строк: " + std::to_string(editor_.mergeImported(read.text)));
        emit changed();
        // importFinished tells listeners that the import is over, whether it failed or not.
        emit importFinished();
    });
}

void DictionaryPageModel::exportFile()
{
    // The dialog is offered the fixed export name; if the user cancels, nothing happens.
    const auto file = dialogs_->chooseExportFile(std::string(DictionaryPageEditor::exportFileName));
    if (!file)
        return;
    // The export runs on the calling thread. On success the message names only the file, not its
    // folder.
    try {
        editor_.exportTo(*file);
        editor_.setMessage("Сохранено: " + file->filename().string());
    } catch (const OrvaneError& error) {
        editor_.setMessage("Ошибка: " + error.message());
    }
}

void DictionaryPageModel::setLearnFromCorrections(bool on)
{
    editor_.setLearnFromCorrections(on);
}

} // namespace orvane::settings

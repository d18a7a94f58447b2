/*
 * Adapts the menu rules of AIModelMenu to QML properties. The chosen provider and model are set by
 * the owner, the sections are built from the model list cache, and the custom-model alert keeps
 * its open menu id, provider and draft in the shared settings UI state. A change to those three UI
 * fields or to the cache emits changed, so every property is read again. A choice goes through
 * pick, which calls the owner's handler and then emits picked. The alert runs openCustom, then
 * setCustomDraft edits, then confirmCustom or closeCustom.
 */
#include "app/settings/models/AIModelMenuModel.h"

#include <QVariantMap>

#include "app/settings/models/AIModelMenu.h"
#include "core/common/TextServices.h"
#include "engines/services/ModelListCache.h"

namespace orvane::settings {

namespace {

// Gives each item as a map with the keys model, title and on. Both the main and the others lists
// of a section use this shape.
QVariantList itemList(const std::vector<AIModelMenu::Item>& items)
{
    QVariantList list;
    for (const auto& item : items) {
        list.append(QVariantMap{{"model", QString::fromStdString(item.model)},
            {"title", QString::fromStdString(item.title)}, {"on", item.on}});
    }
    return list;
}

} // namespace

AIModelMenuModel::AIModelMenuModel(
    ModelListCache& lists, ui::SettingsUIState& ui, const QString& menuID, PickHandler onPick, QObject* parent)
    : QObject(parent)
    , lists_(lists)
    , ui_(ui)
    , menuID_(menuID)
    , onPick_(std::move(onPick))
{
    // Reacts only to didChange of the three alert fields, so edits to other fields of the shared
    // state do not make every menu emit changed.
    uiObserver_ = ui_.observers().add([this](ui::SettingsUIState::Field field, ui::Change change) {
        using Field = ui::SettingsUIState::Field;
        if (change == ui::Change::didChange
            && (field == Field::customModelMenu || field == Field::customModelProvider
                || field == Field::customModelDraft)) {
            emit changed();
        }
    });
    listsObserver_ = lists_.addObserver([this] { emit changed(); });
}

AIModelMenuModel::~AIModelMenuModel()
{
    // Both observers capture this, so they are removed here before the state or the cache can call
    // into a destroyed model.
    ui_.observers().remove(uiObserver_);
    lists_.removeObserver(listsObserver_);
}

void AIModelMenuModel::setChoice(const std::string& providerID, const std::string& model)
{
    // Equal values emit nothing, so the owner can call this on every update without making the
    // view repaint.
    if (providerID == providerID_ && model == model_) {
        return;
    }
    providerID_ = providerID;
    model_ = model;
    emit changed();
}

QString AIModelMenuModel::providerID() const
{
    return QString::fromStdString(providerID_);
}

QString AIModelMenuModel::model() const
{
    return QString::fromStdString(model_);
}

QString AIModelMenuModel::title() const
{
    return QString::fromStdString(AIModelMenu::title(providerID_, model_));
}

QVariantList AIModelMenuModel::sections() const
{
    QVariantList list;
    for (const auto& section : AIModelMenu::sections(providerID_, model_, lists_)) {
        list.append(QVariantMap{{"providerID", QString::fromStdString(section.providerID)},
            {"name", QString::fromStdString(section.name)}, {"allowsCustom", section.allowsCustom},
            {"main", itemList(section.main)}, {"others", itemList(section.others)}});
    }
    return list;
}

bool AIModelMenuModel::customOpen() const
{
    // The stored menu id is an optional that closeCustom clears. An empty one equals no string, so
    // after closing no menu reports the alert open.
    return ui_.customModelMenu() == menuID_.toStdString();
}

QString AIModelMenuModel::customTitle() const
{
    return QString::fromStdString(AIModelMenu::customTitle(ui_.customModelProvider()));
}

QString AIModelMenuModel::customDraft() const
{
    return QString::fromStdString(ui_.customModelDraft());
}

void AIModelMenuModel::setCustomDraft(const QString& text)
{
    // No emit is needed here: writing the shared state notifies the observer set up in the
    // constructor, and that observer emits changed.
    ui_.customModelDraft.set(text.toStdString());
}

void AIModelMenuModel::pick(const QString& providerID, const QString& model)
{
    // The handler may be empty. picked is emitted either way.
    if (onPick_) {
        onPick_(providerID.toStdString(), model.toStdString());
    }
    emit picked(providerID, model);
}

void AIModelMenuModel::openCustom(const QString& providerID)
{
    // Provider and a blank draft are written before the menu id, so when customOpen turns true the
    // alert already shows this provider and not an earlier draft.
    ui_.customModelProvider.set(providerID.toStdString());
    ui_.customModelDraft.set({});
    ui_.customModelMenu.set(menuID_.toStdString());
}

void AIModelMenuModel::confirmCustom()
{
    if (!customOpen()) {
        return;
    }
    // Example: a draft of "  abc " is picked as "abc", while a draft of spaces only closes the
    // alert and picks nothing.
    const auto typed = TextServices::trimmed(ui_.customModelDraft());
    // closeCustom clears only the menu id, so the provider read on the next lines still holds the
    // alert's provider.
    closeCustom();
    if (!typed.empty()) {
        pick(QString::fromStdString(ui_.customModelProvider()), QString::fromStdString(typed));
    }
}

void AIModelMenuModel::closeCustom()
{
    // Without this check, one menu could close the alert that another menu has open.
    if (customOpen()) {
        ui_.customModelMenu.set(std::nullopt);
    }
}

} // namespace orvane::settings

/*
 * Exposes one API-key field to QML by passing each read and action to KeyChecks with the provider
 * id. Drafts and result lines live in the shared settings state, so the observer on apiKeyDrafts
 * and keyCheckResults emits changed for them.
 */
#include "app/settings/models/APIKeyFieldModel.h"

#include <QUrl>

#include "core/common/TextServices.h"

namespace orvane::settings {

namespace {

// Keeps only a strictly parsed http or https URL that has a host. Text with no scheme, such as
// "example.org/keys", becomes empty, and the view shows no link.
QString validWebAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    const bool web = url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
    return url.isValid() && web && !url.host().isEmpty() ? text : QString();
}

} // namespace

APIKeyFieldModel::APIKeyFieldModel(
    KeyChecks& checks, ui::SettingsUIState& ui, const QString& providerID, const QString& keyURL, QObject* parent)
    : QObject(parent)
    , checks_(checks)
    , ui_(ui)
    , id_(providerID.toStdString())
    , providerID_(providerID)
    , keyURL_(validWebAddress(keyURL))
{
    observer_ = ui_.observers().add([this](ui::SettingsUIState::Field field, ui::Change change) {
        using Field = ui::SettingsUIState::Field;
        if (change == ui::Change::didChange && (field == Field::apiKeyDrafts || field == Field::keyCheckResults)) {
            emit changed();
        }
    });
}

APIKeyFieldModel::~APIKeyFieldModel()
{
    ui_.observers().remove(observer_);
}

QString APIKeyFieldModel::keyAccount() const
{
    return QString::fromStdString(checks_.keyAccount(id_));
}

QString APIKeyFieldModel::draft() const
{
    return QString::fromStdString(checks_.draft(id_));
}

void APIKeyFieldModel::setDraft(const QString& text)
{
    checks_.setDraft(id_, text.toStdString());
}

bool APIKeyFieldModel::keyStored() const
{
    return checks_.stored(id_);
}

QString APIKeyFieldModel::placeholder() const
{
    // Reads keyring presence, which no observer watches. save and remove emit changed themselves
    // to refresh it.
    return keyStored() ? QStringLiteral("Ключ сохранён (••••)") : QStringLiteral("Вставь API-ключ");
}

bool APIKeyFieldModel::canSave() const
{
    return !TextServices::trimmed(checks_.draft(id_)).empty();
}

QString APIKeyFieldModel::result() const
{
    return QString::fromStdString(checks_.line(id_));
}

bool APIKeyFieldModel::resultIsSuccess() const
{
    return KeyChecks::isSuccess(checks_.line(id_));
}

void APIKeyFieldModel::save()
{
    checks_.save(id_);
    emit changed(); // the key's presence may have changed with an equal line
}

void APIKeyFieldModel::check()
{
    checks_.check(id_);
}

void APIKeyFieldModel::remove()
{
    checks_.remove(id_);
    // As in save, the key's presence is not observed, so this emit refreshes keyStored even when
    // the result line stays the same.
    emit changed();
}

void APIKeyFieldModel::submit()
{
    // Return on a draft that is blank after trimming does nothing, so no empty key reaches the
    // keyring.
    if (canSave()) {
        save();
    }
}

} // namespace orvane::settings

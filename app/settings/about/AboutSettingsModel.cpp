/*
 * Backs the about page for QML. Properties read the services and the shared settings UI state,
 * invokables forward to service callbacks, and statsChanged, updatesChanged and resetChanged tell
 * the page what to read again. Statistics are requested at construction and on each records
 * change, and a counter lets only the newest answer land. A reset takes two steps: askReset fixes
 * the backup path and shows the confirmation, and confirmReset writes that backup before restoring
 * the defaults.
 */
#include "app/settings/about/AboutSettingsModel.h"

#include "app/settings/about/AboutRules.h"
#include "core/common/Json.h"
#include "core/updates/Updates.h"

#include <QPointer>
#include <QVariantMap>

#include <fstream>
#include <system_error>

namespace orvane::settings {

namespace {

using Field = ui::SettingsUIState::Field;

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Writes `text` to a new file; an existing file is never replaced.
std::optional<std::string> writeNewFile(const std::filesystem::path& path, const std::string& text)
{
    std::error_code error;
    // A folder that cannot be made is not reported here; the write below then fails and reports
    // it.
    std::filesystem::create_directories(path.parent_path(), error);
    // Checking first keeps an earlier backup from being emptied by the truncating open below.
    if (std::filesystem::exists(path, error))
        return "файл " + path.string() + " уже существует";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    // Flushing before the check makes a failed write of buffered text show in the stream's state.
    if (!out)
        return "не удалось записать " + path.string();
    return std::nullopt;
}

} // namespace

AboutSettingsModel::AboutSettingsModel(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
    , uiObserver_(services_.ui.settings.observers().add([this](Field field, ui::Change change) {
        // Only completed changes count. updatesTick drives updatesChanged and showResetConfirm
        // drives resetChanged.
        if (change != ui::Change::didChange)
            return;
        if (field == Field::updatesTick)
            emit updatesChanged();
        if (field == Field::showResetConfirm)
            emit resetChanged();
    }))
{
    // The stop function is kept for the destructor; without observeRecords the statistics are read
    // once, just below.
    if (services_.observeRecords)
        stopObservingRecords_ = services_.observeRecords([this] { recordsChanged(); });
    recordsChanged();
}

AboutSettingsModel::~AboutSettingsModel()
{
    // Both observers are removed here, so no later change or records callback reaches the
    // destroyed model.
    if (stopObservingRecords_)
        stopObservingRecords_();
    services_.ui.settings.observers().remove(uiObserver_);
}

QString AboutSettingsModel::versionText() const
{
    return QStringLiteral("Версия ") + q(services_.version);
}

QVariantList AboutSettingsModel::tiles() const
{
    QVariantList list;
    for (const auto& tile : AboutRules::tiles(statistics_, services_.engines)) {
        list.push_back(QVariantMap{{QStringLiteral("value"), q(tile.value)}, {QStringLiteral("label"), q(tile.label)},
            {QStringLiteral("symbol"), q(tile.symbol)}, {QStringLiteral("color"), q(tile.color)}});
    }
    return list;
}

void AboutSettingsModel::recordsChanged()
{
    if (!services_.readStatistics)
        return;
    const Date now = services_.now ? services_.now() : Dates::now();
    // Each reading takes a new number, which its answer must still match.
    const std::uint64_t reading = ++reading_;
    QPointer<AboutSettingsModel> self(this);
    // The handler holds a QPointer rather than this, so an answer arriving after the model is gone
    // is dropped. An answer to an older reading is dropped too; e.g. with readings 1 and 2 in
    // flight, if 1 answers last it is ignored.
    services_.readStatistics(AboutRules::thirtyDaysBefore(now), [self, reading](AboutRules::Statistics read) {
        if (!self || self->reading_ != reading)
            return;
        self->statistics_ = std::move(read);
        emit self->statsChanged();
    });
}

QString AboutSettingsModel::updatesHow()
{
    return q(Updates::unavailableText());
}

bool AboutSettingsModel::automaticChecks() const
{
    // An empty callback reads as off.
    return services_.automaticChecks && services_.automaticChecks();
}

QString AboutSettingsModel::updatesTitle()
{
    return q(Updates::settingsTitle());
}

QString AboutSettingsModel::updatesHint()
{
    return q(Updates::settingsHint());
}

QString AboutSettingsModel::checkTitle()
{
    return q(Updates::menuTitle());
}

QString AboutSettingsModel::resetConfirmTitle()
{
    return QStringLiteral("Сбросить настройки? Словарь и режимы вернутся к исходным. История и ключи останутся.");
}

QString AboutSettingsModel::resetConfirmText() const
{
    // Empty when the settings live only in memory, so the confirmation names no file.
    if (pendingBackup_.empty())
        return {};
    return QStringLiteral("Текущие настройки сохранятся в файл ") + q(pendingBackup_.string()) + QLatin1Char('.');
}

void AboutSettingsModel::openLogFolder()
{
    if (services_.openFolder)
        services_.openFolder(services_.logDirectory);
}

void AboutSettingsModel::openDataFolder()
{
    if (services_.openFolder)
        services_.openFolder(services_.supportDirectory);
}

void AboutSettingsModel::restartOnboarding()
{
    services_.ui.onboarding.flow().restart();
    if (services_.activateApplication)
        services_.activateApplication();
    if (services_.openWindow)
        services_.openWindow("onboarding");
}

void AboutSettingsModel::setAutomaticChecks(bool on)
{
    if (services_.setAutomaticChecks)
        services_.setAutomaticChecks(on);
    // Bumping updatesTick makes the observer emit updatesChanged, so the page reads
    // automaticChecks again.
    services_.ui.settings.updatesTick.set(services_.ui.settings.updatesTick() + 1);
}

void AboutSettingsModel::checkForUpdates()
{
    if (services_.checkForUpdates)
        services_.checkForUpdates();
}

void AboutSettingsModel::showReleaseNotes()
{
    if (services_.showReleaseNotes)
        services_.showReleaseNotes();
}

void AboutSettingsModel::askReset()
{
    const Date now = services_.now ? services_.now() : Dates::now();
    // The path is fixed when asking, so the file the confirmation names is the one confirmReset
    // writes. An empty backup directory leaves it empty.
    pendingBackup_ = services_.backupDirectory.empty()
        ? std::filesystem::path()
        : AboutRules::backupPath(services_.backupDirectory, now);
    // Clears the outcome of any earlier reset, so the dialog opens without it.
    resetResult_.clear();
    services_.ui.settings.showResetConfirm.set(true);
    emit resetChanged();
}

void AboutSettingsModel::dismissReset()
{
    // Only the flag changes; the observer emits resetChanged, and pendingBackup_ stays as it was.
    services_.ui.settings.showResetConfirm.set(false);
}

void AboutSettingsModel::confirmReset()
{
    // The dialog closes first, whatever the outcome.
    services_.ui.settings.showResetConfirm.set(false);
    if (!pendingBackup_.empty()) {
        // The backup holds the current settings as JSON, taken before anything is reset.
        const std::string document = json::dump(services_.store.settings().toJson());
        // A backup that cannot be written returns before resetToDefaults, so every setting stays
        // as it was.
        if (auto problem = writeNewFile(pendingBackup_, document)) {
            resetResult_ = QStringLiteral("Настройки не сброшены: ") + q(*problem) + QLatin1Char('.');
            emit resetChanged();
            return;
        }
        resetResult_ = QStringLiteral("Прежние настройки сохранены в файл ") + q(pendingBackup_.string())
            + QLatin1Char('.');
    }
    // Without a backup path the reset goes ahead with nothing kept, and resetResult_ keeps what
    // askReset left, which is empty.
    services_.store.resetToDefaults();
    emit resetChanged();
}

} // namespace orvane::settings

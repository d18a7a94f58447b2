/*
 * Every getter reads the store's current document and turns enum fields into positions in the
 * title lists, so each title list must follow its enum's declaration order. Every intent goes
 * through write, which edits a copy of the whole document and stores it back. A store observer
 * re-emits changed on any stored change, so all changed-notified properties re-read together. The
 * overrides model is built on the same store.
 */
#include "app/settings/general/GeneralSettingsModel.h"

#include "app/settings/general/CaseIndex.h"
#include "app/settings/general/GeneralRules.h"
#include "core/diagnostics/ReportsConsent.h"

#include <algorithm>

namespace orvane::settings {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

// The observer's id is kept so the destructor can remove it.
GeneralSettingsModel::GeneralSettingsModel(SettingsStore& store, AppOverridesModel::Services apps, QObject* parent)
    : QObject(parent)
    , store_(store)
    , observer_(store.addObserver([this] { emit changed(); }))
    , overrides_(store, std::move(apps), this)
{
}

// The observer's lambda captures this; removing it keeps the store from calling into a destroyed
// model.
GeneralSettingsModel::~GeneralSettingsModel()
{
    store_.removeObserver(observer_);
}

// Starts from the document as it is stored now, so two writes in a row each see the result of the
// one before. Each call hands the store one whole document, which makes one change.
void GeneralSettingsModel::write(const std::function<void(AppSettings&)>& edit)
{
    AppSettings next = store_.settings();
    edit(next);
    store_.set(std::move(next));
}

// caseIndex yields -1 for a value missing from allCases.
int GeneralSettingsModel::recordingStyle() const { return caseIndex(settings().hotkeys.style); }
int GeneralSettingsModel::insertionMethod() const { return caseIndex(settings().insertion.method); }
bool GeneralSettingsModel::restoreClipboard() const { return settings().insertion.restoreClipboard; }
// The stored 64-bit delay is narrowed to int for QML.
int GeneralSettingsModel::restoreDelayMs() const { return static_cast<int>(settings().insertion.restoreDelayMs); }
bool GeneralSettingsModel::addSpaceAfter() const { return settings().insertion.addSpaceAfter; }
int GeneralSettingsModel::overlayAnchor() const { return caseIndex(settings().overlay.anchor); }
int GeneralSettingsModel::overlayStyle() const { return caseIndex(settings().overlay.style); }
bool GeneralSettingsModel::playSounds() const { return settings().general.playSounds; }
bool GeneralSettingsModel::launchAtLogin() const { return settings().general.launchAtLogin; }

// Without a callback the note becomes empty. The note is emitted only when its text differs from
// the last one, so opening again with the same result emits nothing.
void GeneralSettingsModel::openAutostartSettings()
{
    const std::optional<std::string> note = openAutostartSettings_ ? openAutostartSettings_() : std::nullopt;
    const QString text = note ? QString::fromStdString(*note) : QString();
    if (text == autostartNote_)
        return;
    autostartNote_ = text;
    emit autostartNoteChanged();
}
bool GeneralSettingsModel::allowURLControl() const { return settings().general.allowURLControl; }
bool GeneralSettingsModel::sendErrorReports() const { return settings().general.sendErrorReports; }

QString GeneralSettingsModel::restoreDelayText() const
{
    return q(GeneralRules::restoreDelayText(settings().insertion.restoreDelayMs));
}

// With the preview off the shown count is 0, which gives index 0; with the preview on and a stored
// 4, which previewLineOptions lacks, it gives -1.
int GeneralSettingsModel::previewLinesIndex() const
{
    const auto& options = GeneralRules::previewLineOptions;
    const auto found = std::find(options.begin(), options.end(), GeneralRules::shownPreviewLines(settings().overlay));
    return found == options.end() ? -1 : static_cast<int>(found - options.begin());
}

// The title comes from the shown count, not from the index, so a stored 4 still reads 4 строки.
QString GeneralSettingsModel::previewLinesTitle() const
{
    return q(GeneralRules::previewLinesTitle(GeneralRules::shownPreviewLines(settings().overlay)));
}

// These positions are RecordingStyle case positions, so the order must follow the enum's
// declaration.
QStringList GeneralSettingsModel::recordingStyleTitles()
{
    return {QStringLiteral("Умный"), QStringLiteral("Удерживать"), QStringLiteral("Старт / стоп")};
}

QStringList GeneralSettingsModel::insertionMethodTitles()
{
    return {QStringLiteral("Через буфер обмена (Ctrl+V)"), QStringLiteral("Напрямую (специальные возможности)"),
        QStringLiteral("Только скопировать")};
}

QStringList GeneralSettingsModel::overlayAnchorTitles()
{
    return {QStringLiteral("У текстового курсора"), QStringLiteral("У курсора мыши"), QStringLiteral("Внизу экрана")};
}

QStringList GeneralSettingsModel::overlayAnchorNames()
{
    return caseNameList<OverlayAnchor>();
}

QStringList GeneralSettingsModel::overlayStyleTitles()
{
    return {QStringLiteral("Обычный"), QStringLiteral("Карандаш")};
}

QStringList GeneralSettingsModel::overlayStyleNames()
{
    return caseNameList<PillStyleID>();
}

QStringList GeneralSettingsModel::previewLinesTitles()
{
    QStringList titles;
    for (int lines : GeneralRules::previewLineOptions)
        titles.push_back(q(GeneralRules::previewLinesTitle(lines)));
    return titles;
}

// Adds to optionList's maps in place. Symbols and descriptions are indexed by the same position as
// the titles, so both lists need at least as many entries as recordingStyleTitles.
QVariantList GeneralSettingsModel::recordingStyleOptions()
{
    // Each tile shows a symbol and a two-line description.
    const QStringList symbols{QStringLiteral("sparkles"), QStringLiteral("hand.point.down.fill"),
        QStringLiteral("playpause.fill")};
    const QStringList descriptions{QStringLiteral("Коротко — старт/стоп,\nдолго — удержание"),
        QStringLiteral("Говоришь, пока\nдержишь клавишу"), QStringLiteral("Нажал — начал,\nнажал — закончил")};
    QVariantList options = optionList(recordingStyleTitles());
    for (qsizetype i = 0; i < options.size(); ++i) {
        // toMap returns a copy, so the map is edited and then written back.
        QVariantMap option = options[i].toMap();
        option.insert(QStringLiteral("symbol"), symbols[i]);
        option.insert(QStringLiteral("description"), descriptions[i]);
        options[i] = option;
    }
    return options;
}

QVariantList GeneralSettingsModel::insertionMethodOptions()
{
    return optionList(insertionMethodTitles());
}

// QStringList::value returns an empty string for -1 or any other index out of range.
QString GeneralSettingsModel::insertionMethodTitle() const
{
    return insertionMethodTitles().value(insertionMethod());
}

namespace {

// Adds each case's stored name under the key name; a position with no name gets an empty string.
QVariantList withNames(QVariantList options, const QStringList& names)
{
    for (qsizetype i = 0; i < options.size(); ++i) {
        QVariantMap option = options[i].toMap();
        option.insert(QStringLiteral("name"), names.value(i));
        options[i] = option;
    }
    return options;
}

} // namespace

QVariantList GeneralSettingsModel::overlayAnchorOptions()
{
    // Each tile's name is the stored case name, the form that the preview items' anchor and
    // pillStyle properties take.
    return withNames(optionList(overlayAnchorTitles()), overlayAnchorNames());
}

QVariantList GeneralSettingsModel::overlayStyleOptions()
{
    return withNames(optionList(overlayStyleTitles()), overlayStyleNames());
}

QVariantList GeneralSettingsModel::previewLinesOptions()
{
    return optionList(previewLinesTitles());
}

QString GeneralSettingsModel::reportsTitle()
{
    return q(ReportsConsent::settingsTitle());
}

QString GeneralSettingsModel::reportsExplanation()
{
    return q(ReportsConsent::explanation());
}

// No spec means a cleared recording. It is dropped, so the stored dictation hotkey stays as it
// was.
void GeneralSettingsModel::mainHotkeyRecorded(const std::optional<HotkeySpec>& spec)
{
    if (spec)
        write([&](AppSettings& s) { s.hotkeys.main = *spec; });
}

// An empty spec is stored as is and clears the paste-last hotkey.
void GeneralSettingsModel::pasteLastHotkeyRecorded(const std::optional<HotkeySpec>& spec)
{
    write([&](AppSettings& s) { s.hotkeys.pasteLast = spec; });
}

void GeneralSettingsModel::revertHotkeyRecorded(const std::optional<HotkeySpec>& spec)
{
    write([&](AppSettings& s) { s.hotkeys.revert = spec; });
}

void GeneralSettingsModel::chooseRecordingStyle(int index)
{
    // An index outside the enum's cases writes nothing; the other choose intents work the same
    // way.
    if (auto style = caseAt<RecordingStyle>(index))
        write([&](AppSettings& s) { s.hotkeys.style = *style; });
}

void GeneralSettingsModel::chooseInsertionMethod(int index)
{
    if (auto method = caseAt<InsertionMethod>(index))
        write([&](AppSettings& s) { s.insertion.method = *method; });
}

void GeneralSettingsModel::setRestoreClipboard(bool on)
{
    write([&](AppSettings& s) { s.insertion.restoreClipboard = on; });
}

// For example, a position of 1234 becomes 1250, and 90 rounds to 100 and is then raised to 150.
void GeneralSettingsModel::slideRestoreDelay(double position)
{
    const auto delay = GeneralRules::restoreDelayFromSlider(position);
    write([&](AppSettings& s) { s.insertion.restoreDelayMs = delay; });
}

void GeneralSettingsModel::setAddSpaceAfter(bool on)
{
    write([&](AppSettings& s) { s.insertion.addSpaceAfter = on; });
}

void GeneralSettingsModel::chooseOverlayAnchor(int index)
{
    if (auto anchor = caseAt<OverlayAnchor>(index))
        write([&](AppSettings& s) { s.overlay.anchor = *anchor; });
}

void GeneralSettingsModel::chooseOverlayStyle(int index)
{
    if (auto style = caseAt<PillStyleID>(index))
        write([&](AppSettings& s) { s.overlay.style = *style; });
}

// Index 4 gives 5 lines: the first write turns the preview on and the second stores 5. Index 0
// only turns the preview off, and the stored count stays as it was.
void GeneralSettingsModel::choosePreviewLines(int index)
{
    const auto& options = GeneralRules::previewLineOptions;
    if (index < 0 || static_cast<std::size_t>(index) >= options.size())
        return;
    const int lines = options[static_cast<std::size_t>(index)];
    // Observers see the preview switched on before the new count arrives, because each write is
    // its own change.
    write([&](AppSettings& s) { s.overlay.showLivePreview = lines >= 1; });
    if (lines >= 1)
        write([&](AppSettings& s) { s.overlay.previewLines = lines; });
}

void GeneralSettingsModel::setPlaySounds(bool on)
{
    write([&](AppSettings& s) { s.general.playSounds = on; });
}

void GeneralSettingsModel::setLaunchAtLogin(bool on)
{
    write([&](AppSettings& s) { s.general.launchAtLogin = on; });
}

void GeneralSettingsModel::setAllowURLControl(bool on)
{
    write([&](AppSettings& s) { s.general.allowURLControl = on; });
}

void GeneralSettingsModel::setSendErrorReports(bool on)
{
    write([&](AppSettings& s) { s.general.sendErrorReports = on; });
}

} // namespace orvane::settings

/*
 * Exposes the first-run guide to a Qt view. Properties read the guide's flow, the UI state and the
 * current settings on every call, and setters write through the settings store or the flow. Five
 * observers added in the constructor turn flow, UI-state, settings, application and model changes
 * into change signals. Subscriptions holds their ids and removes them when the view-model is
 * destroyed. Each choice list maps an index to a fixed array, so titles, names and the stored
 * index all follow that array's order.
 */
#include "app/onboarding/OnboardingViewModel.h"

#include <QVariantMap>

#include "app/onboarding/OnboardingContent.h"
#include "app/settings/hotkey/HotkeyFieldModel.h"
#include "app/settings/models/LocalModelRow.h"
#include "app/shell/AppModel.h"
#include "core/diagnostics/ReportsConsent.h"
#include "core/engine/EngineID.h"
#include "core/queries/CoreTexts.h"
#include "core/services/EngineCatalog.h"
#include "platform/Permissions.h"

namespace orvane {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Position of value in cases. A value missing from the array reads as index 0, the first option.
template <typename Enum, std::size_t N>
int indexOf(const std::array<Enum, N>& cases, Enum value)
{
    for (std::size_t i = 0; i < N; ++i)
        if (cases[i] == value)
            return static_cast<int>(i);
    return 0;
}

// The order of these arrays is the order of the view's options. Titles, names and indices are all
// derived from them.
constexpr std::array<PillStyleID, 2> pillStyles{PillStyleID::plain, PillStyleID::pencil};
constexpr std::array<OverlayAnchor, 3> anchors{OverlayAnchor::caret, OverlayAnchor::mouse, OverlayAnchor::bottomCenter};
constexpr std::array<RecordingStyle, 3> recordingStyles{RecordingStyle::hybrid, RecordingStyle::hold, RecordingStyle::toggle};

} // namespace

// Every subscription the view-model holds, dropped with it.
struct OnboardingViewModel::Subscriptions {
    // The application the ids belong to. The destructor reaches it, so it must outlive the
    // view-model.
    AppModel& app;
    int flowObserver = 0;
    int stateObserver = 0;
    SettingsStore::ObserverId settingsObserver = 0;
    AppModel::ObserverId appObserver = 0;
    ModelManager::ObserverId modelsObserver = 0;

    // Removes each subscription from the source it was added to.
    ~Subscriptions()
    {
        app.ui().onboarding.flow().observers().remove(flowObserver);
        app.ui().onboarding.observers().remove(stateObserver);
        app.settingsStore().removeObserver(settingsObserver);
        app.removeObserver(appObserver);
        app.models().removeObserver(modelsObserver);
    }
};

OnboardingViewModel::OnboardingViewModel(AppModel& app, std::function<void()> finished, QObject* parent)
    : QObject(parent)
    , app_(app)
    , finished_(std::move(finished))
    , subscriptions_(std::make_unique<Subscriptions>(Subscriptions{app}))
{
    using ui::Change;
    // Only didChange emits. Other change kinds are ignored.
    subscriptions_->flowObserver = app.ui().onboarding.flow().observers().add([this](auto, Change change) {
        if (change == Change::didChange)
            emit flowChanged();
    });
    subscriptions_->stateObserver
        = app.ui().onboarding.observers().add([this](ui::OnboardingUIState::Field field, Change change) {
              if (change != Change::didChange)
                  return;
              // An edit to the test text gets its own signal. Every other field of the guide's
              // state refreshes the step properties.
              if (field == ui::OnboardingUIState::Field::testText)
                  emit testTextChanged();
              else
                  emit flowChanged();
          });
    // The permission rows read the settings (the active engine decides the speech line), so a
    // settings change emits both signals.
    subscriptions_->settingsObserver = app.settingsStore().addObserver([this] {
        emit settingsChanged();
        emit permissionsChanged();
    });
    subscriptions_->appObserver = app.addObserver([this](AppModel::Field field) {
        if (field == AppModel::Field::permissions)
            emit permissionsChanged();
    });
    // Model status also feeds the permission rows, through the readiness of the built-in engine.
    subscriptions_->modelsObserver = app.models().addObserver([this](ModelManager::Field) {
        emit permissionsChanged();
        emit modelsChanged();
    });
    // A recorded hotkey becomes the dictation hotkey; the field offers no "none".
    mainHotkey_ = std::make_unique<settings::HotkeyFieldModel>(app, settings::HotkeyCapture::shared(), "main",
        settings::HotkeyFieldModel::Options{false, QStringLiteral("Записать клавишу"), false, {}},
        [&app] { return std::optional(app.settingsStore().settings().hotkeys.main); },
        [&app](std::optional<HotkeySpec> spec) {
            // A cleared capture leaves the stored hotkey unchanged.
            if (spec)
                app.settingsStore().update([&spec](AppSettings& settings) { settings.hotkeys.main = *spec; });
        });
    // The row models' clock reads the main scheduler's uptime. main is a reference into the
    // application's environment, which must outlive the rows.
    const Scheduler& main = app.environment().main;
    for (const EngineInfo& entry : EngineCatalog::local())
        modelRows_.push_back(std::make_unique<settings::LocalModelRowModel>(
            app.settingsStore(), app.models(), entry, [&main] { return main.clock().uptime(); }));
}

OnboardingViewModel::~OnboardingViewModel() = default;

QVariantList OnboardingViewModel::steps() const
{
    const auto& flow = app_.ui().onboarding.flow();
    QVariantList rows;
    // Example: at index 2 with furthest 3, step 2 is current, steps 0 and 1 are done, and steps 0
    // to 3 are reached.
    for (int i = 0; i < static_cast<int>(flow.steps().size()); ++i) {
        const auto& step = flow.steps()[static_cast<std::size_t>(i)];
        rows.append(QVariantMap{{"title", q(step.title)}, {"symbol", q(step.symbol)}, {"tint", q(step.tint)},
            {"reached", i <= flow.furthest()}, {"done", i < flow.index()}, {"current", i == flow.index()},
            {"reachable", flow.isReachable(i)}, {"whyUnreachable", q(OnboardingContent::unreachableNote(flow, i))}});
    }
    return rows;
}

int OnboardingViewModel::stepIndex() const
{
    return app_.ui().onboarding.flow().index();
}

QString OnboardingViewModel::page() const
{
    switch (OnboardingContent::page(stepIndex())) {
    case OnboardingContent::Page::welcome: return "welcome";
    case OnboardingContent::Page::permissions: return "permissions";
    case OnboardingContent::Page::model: return "model";
    case OnboardingContent::Page::pill: return "pill";
    case OnboardingContent::Page::hotkey: return "hotkey";
    }
    return "hotkey";
}

bool OnboardingViewModel::showsBack() const
{
    const auto& flow = app_.ui().onboarding.flow();
    // The back button is hidden on the first step and wherever the flow forbids going back.
    return flow.index() != 0 && flow.canGoBack(flow.index());
}

bool OnboardingViewModel::isLast() const
{
    return app_.ui().onboarding.flow().isLast();
}

bool OnboardingViewModel::canGoNext() const
{
    const auto& flow = app_.ui().onboarding.flow();
    // On the last step the button finishes the guide and is always enabled. On other steps it
    // follows whether the flow can open the next step.
    return flow.isLast() || flow.canOpen(flow.index() + 1);
}

QString OnboardingViewModel::counterText() const
{
    const auto& flow = app_.ui().onboarding.flow();
    // One-based for display: index 0 of five steps reads "Шаг 1 из 5".
    return QString("Шаг %1 из %2").arg(flow.index() + 1).arg(flow.steps().size());
}

QString OnboardingViewModel::nextTitle() const
{
    return isLast() ? "Готово" : "Далее";
}

QString OnboardingViewModel::reportsTitle() const
{
    return q(ReportsConsent::onboardingTitle());
}

QString OnboardingViewModel::reportsExplanation() const
{
    return q(ReportsConsent::onboardingExplanation("Общие"));
}

bool OnboardingViewModel::sendErrorReports() const
{
    return app_.currentSettings().general.sendErrorReports;
}

void OnboardingViewModel::setSendErrorReports(bool on)
{
    app_.settingsStore().update([on](AppSettings& settings) { settings.general.sendErrorReports = on; });
}

QVariantList OnboardingViewModel::permissionRows() const
{
    const AppSettings settings = app_.currentSettings();
    // Only an exact ready status counts here. readyWithNote or preparing still lists the
    // speech-recognition line.
    const bool systemReady
        = app_.models().status(std::string(EngineID::appleSpeech)).kind() == ModelManager::Status::Case::ready;
    QVariantList rows;
    for (const auto& line : OnboardingContent::permissionLines(settings.recognition.activeEngineID, systemReady)) {
        const PermissionStatus status = app_.permissions().status(line.permission);
        rows.append(QVariantMap{{"id", q(std::string(SystemPermissions::id(line.permission)))},
            {"title", q(SystemPermissions::title(line.permission))}, {"why", q(line.why)},
            {"granted", status == PermissionStatus::granted},
            {"action", q(OnboardingContent::permissionAction(status, app_.permissionAccess().wasRequested(line.permission)))}});
    }
    return rows;
}

QString OnboardingViewModel::modelSubtitle() const
{
    // Uses isUsable rather than the strict ready comparison of permissionRows, so the two pages
    // can read the same status differently.
    const bool builtInRuns = app_.models().status(std::string(EngineID::appleSpeech)).isUsable();
    return q(OnboardingContent::modelSubtitle(builtInRuns));
}

QVariantList OnboardingViewModel::modelRows() const
{
    QVariantList rows;
    for (const auto& row : modelRows_)
        rows.append(QVariant::fromValue(row.get()));
    return rows;
}

QStringList OnboardingViewModel::pillStyleTitles() const
{
    QStringList titles;
    for (PillStyleID style : pillStyles)
        titles << q(OnboardingContent::pillStyleTitle(style));
    return titles;
}

QStringList OnboardingViewModel::pillStyleNames() const
{
    QStringList names;
    // Names follow the same array order as the titles, so the view can pair them by index.
    for (PillStyleID style : pillStyles)
        names << q(std::string(storedName(style)));
    return names;
}

int OnboardingViewModel::pillStyle() const
{
    return indexOf(pillStyles, app_.currentSettings().overlay.style);
}

void OnboardingViewModel::setPillStyle(int index)
{
    // Out-of-range indices are ignored, not clamped.
    if (index < 0 || index >= static_cast<int>(pillStyles.size()))
        return;
    app_.settingsStore().update(
        [index](AppSettings& settings) { settings.overlay.style = pillStyles[static_cast<std::size_t>(index)]; });
}

QStringList OnboardingViewModel::anchorTitles() const
{
    QStringList titles;
    for (OverlayAnchor anchor : anchors)
        titles << q(OnboardingContent::anchorTitle(anchor));
    return titles;
}

QStringList OnboardingViewModel::anchorNames() const
{
    QStringList names;
    for (OverlayAnchor anchor : anchors)
        names << q(std::string(storedName(anchor)));
    return names;
}

int OnboardingViewModel::anchor() const
{
    return indexOf(anchors, app_.currentSettings().overlay.anchor);
}

void OnboardingViewModel::setAnchor(int index)
{
    if (index < 0 || index >= static_cast<int>(anchors.size()))
        return;
    app_.settingsStore().update(
        [index](AppSettings& settings) { settings.overlay.anchor = anchors[static_cast<std::size_t>(index)]; });
}

QObject* OnboardingViewModel::mainHotkey() const
{
    return mainHotkey_.get();
}

QString OnboardingViewModel::hotkeySubtitle() const
{
    return q(OnboardingContent::hotkeySubtitle(app_.currentSettings().hotkeys.main));
}

QString OnboardingViewModel::hotkeyFooter() const
{
    return q(OnboardingContent::hotkeyFooter(app_.currentSettings().hotkeys.main).value_or(""));
}

QStringList OnboardingViewModel::recordingStyleTitles() const
{
    QStringList titles;
    for (RecordingStyle style : recordingStyles)
        titles << q(OnboardingContent::recordingStyleTitle(style));
    return titles;
}

int OnboardingViewModel::recordingStyle() const
{
    return indexOf(recordingStyles, app_.currentSettings().hotkeys.style);
}

void OnboardingViewModel::setRecordingStyle(int index)
{
    if (index < 0 || index >= static_cast<int>(recordingStyles.size()))
        return;
    app_.settingsStore().update(
        [index](AppSettings& settings) { settings.hotkeys.style = recordingStyles[static_cast<std::size_t>(index)]; });
}

QStringList OnboardingViewModel::languageTitles() const
{
    QStringList titles;
    for (const auto& set : OnboardingContent::languageOptions(app_.currentSettings().recognition.language))
        titles << q(CoreTexts::title(set));
    return titles;
}

int OnboardingViewModel::language() const
{
    const LanguageSet current = app_.currentSettings().recognition.language;
    // languageOptions always lists the current set, so the loop finds it there.
    const auto options = OnboardingContent::languageOptions(current);
    for (std::size_t i = 0; i < options.size(); ++i)
        if (options[i] == current)
            return static_cast<int>(i);
    return 0;
}

void OnboardingViewModel::setLanguage(int index)
{
    // The list is rebuilt from the current language on every call. Choosing a common set after an
    // uncommon one drops the uncommon entry from the front, and every index shifts down by one.
    const auto options = OnboardingContent::languageOptions(app_.currentSettings().recognition.language);
    if (index < 0 || index >= static_cast<int>(options.size()))
        return;
    const LanguageSet chosen = options[static_cast<std::size_t>(index)];
    app_.settingsStore().update([&chosen](AppSettings& settings) { settings.recognition.language = chosen; });
}

QString OnboardingViewModel::testText() const
{
    return q(app_.ui().onboarding.testText());
}

void OnboardingViewModel::setTestText(const QString& text)
{
    // Writes the UI state. Its observer then emits testTextChanged.
    app_.ui().onboarding.testText.set(text.toStdString());
}

void OnboardingViewModel::appeared()
{
    // Permissions are refreshed on every appearance. The settings are stored only when
    // firstAppearance reports a change, which happens on the first appearance.
    app_.permissions().refresh();
    AppSettings settings = app_.currentSettings();
    if (OnboardingContent::firstAppearance(settings))
        app_.settingsStore().set(std::move(settings));
}

void OnboardingViewModel::open(int step)
{
    auto& flow = app_.ui().onboarding.flow();
    // Unreachable steps are ignored, matching the sidebar's reachable flag.
    if (flow.isReachable(step))
        flow.go(step);
}

void OnboardingViewModel::back()
{
    app_.ui().onboarding.flow().back();
}

void OnboardingViewModel::next()
{
    auto& flow = app_.ui().onboarding.flow();
    // On the last step the flow is told it has finished before the settings are marked complete
    // and the callback runs.
    if (flow.isLast()) {
        flow.finished();
        finish();
        return;
    }
    flow.next();
}

void OnboardingViewModel::finish()
{
    app_.settingsStore().update([](AppSettings& settings) { OnboardingContent::finish(settings); });
    // The finished callback is optional.
    if (finished_)
        finished_();
}

void OnboardingViewModel::refreshPermissions()
{
    app_.permissions().refresh();
    // Emitted right away, whatever the refresh changed, so the rows are read again.
    emit permissionsChanged();
}

void OnboardingViewModel::requestPermission(const QString& id)
{
    const auto permission = SystemPermissions::fromId(id.toStdString());
    // An id that SystemPermissions does not recognise is ignored.
    if (!permission)
        return;
    // The permissions service chooses between asking and opening the system settings. The row's
    // button title was chosen by permissionAction.
    app_.permissions().requestOrOpenSettings(*permission);
    emit permissionsChanged();
}

void OnboardingViewModel::modelPageShown()
{
    // Model statuses are refreshed against the current settings each time the model page is shown.
    app_.models().refreshStatuses(app_.currentSettings());
}

} // namespace orvane

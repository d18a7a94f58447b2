/*
 * Implements the mode card's view-model. Every getter rebuilds its value on each call from the
 * stored mode (through binding_) and the store's settings, and SettingsQueries::effective fills in
 * whatever the mode leaves unset. Intents write single mode fields through binding_.edit, or write
 * the window state or, on the default card, the main hotkey in the store. Child view-models (AI
 * menu, key fields, model pickers, hotkey fields) come from optional factories in ModesServices,
 * are parented to the card and cached, so repeated reads return the same object. refresh() updates
 * the prompt sheet and those children that hold a copy of the choice, then emits changed so the
 * view rereads everything.
 */
#include "app/settings/modes/ModeCardModel.h"

#include <QVariantMap>

#include "app/settings/modes/MenuOptions.h"

#include "app/settings/modes/logic/CleanupBadge.h"
#include "app/settings/modes/logic/LanguageMenu.h"
#include "app/settings/modes/logic/ModeTexts.h"
#include "core/queries/CoreTexts.h"
#include "core/queries/SettingsQueries.h"
#include "core/services/EngineCatalog.h"
#include "core/services/LLMCatalog.h"
#include "core/services/ModelChoice.h"

namespace orvane::modes {

ModeCardModel::ModeCardModel(SettingsStore& store, ui::SettingsUIState& ui, const ModesServices& services,
    Uuid modeID, QObject* parent)
    : QObject(parent)
    , store_(store)
    , ui_(ui)
    , services_(services)
    , binding_(store, modeID)
    , sheet_(store, ui, modeID, this)
{
    // The menu exists only when the host gives a factory. Its pick handler stores both provider
    // and model in the mode, so a choice made here applies to this mode alone.
    if (services_.makeModelMenu)
        aiMenu_ = services_.makeModelMenu(aiMenuId(),
            [this](const std::string& providerID, const std::string& model) {
                pickAIModel(qtText(providerID), qtText(model));
            },
            this);
    // Fills the sheet and the menu before any view reads them. The changed signal emitted here has
    // no receivers yet.
    refresh();
}

void ModeCardModel::refresh()
{
    sheet_.refresh();
    // The menu keeps its own copy of the choice, so it is told the current provider and model
    // after every change. A mode without its own values shows the global ones.
    if (aiMenu_ && services_.showModelChoice)
        services_.showModelChoice(aiMenu_, providerID(), aiModel().toStdString());
    if (services_.showModelPick) {
        // Only pickers already built are touched. Each one rereads the model through the getter it
        // was given in modelPicker.
        for (const auto& [engine, picker] : modelPickers_)
            services_.showModelPick(picker);
    }
    emit changed();
}

QObject* ModeCardModel::keyField()
{
    const QString provider = keyProviderId();
    if (provider.isEmpty() || !services_.makeKeyField)
        return nullptr;
    // One field per provider, made on first request and kept for the card's lifetime, so switching
    // providers and back returns the same object. keyProviderId is empty while the AI step is off
    // or ready, which gives null above.
    QObject*& field = keyFields_[provider.toStdString()];
    if (!field)
        field = services_.makeKeyField(provider, keyURL(), this);
    return field;
}

QObject* ModeCardModel::modelPicker()
{
    if (!showModelPicker() || !services_.makeModelPicker)
        return nullptr;
    // showModelPicker has already checked that info() finds this engine, so engine is non-null
    // here.
    const EngineInfo* engine = services_.info(effectiveEngine());
    // One picker per engine. Its getter and handler read the effective engine when called, not the
    // one it was built for.
    QObject*& picker = modelPickers_[engine->id];
    if (!picker) {
        picker = services_.makeModelPicker(
            *engine, [this] { return cloudModel().toStdString(); },
            [this](const std::string& model) { pickCloudModel(qtText(model)); }, this);
    }
    return picker;
}

QObject* ModeCardModel::hotkeyField()
{
    if (!services_.makeHotkeyField)
        return nullptr;
    const bool main = isDefault();
    // Keyed by whether this card is the default. The slot's id, allowNone and placeholder are
    // fixed at creation, so a card that becomes default, or stops being default, gets a separate
    // field instead of reusing one with the wrong slot.
    QObject*& field = hotkeyFields_[main];
    if (!field) {
        ModesServices::HotkeySlot slot;
        slot.id = hotkeyId();
        slot.allowNone = !main;
        slot.placeholder = main ? QStringLiteral("Записать клавишу") : QStringLiteral("Клавиша");
        slot.hint = hotkeyHint();
        // The spec is read lazily through this lambda. main is captured, so each cached field
        // keeps reading the hotkey it was built for.
        slot.spec = [this, main]() -> std::optional<HotkeySpec> {
            return main ? std::optional(store_.settings().hotkeys.main) : mode().hotkey;
        };
        slot.onChange = [this](const std::optional<HotkeySpec>& spec) { setHotkey(spec); };
        field = services_.makeHotkeyField(std::move(slot), this);
    }
    return field;
}

Mode ModeCardModel::mode() const
{
    return binding_.read();
}

AppSettings ModeCardModel::effective() const
{
    // Every effective* helper derives from this, so any field the mode leaves unset falls back to
    // the global settings.
    return SettingsQueries::effective(store_.settings(), mode());
}

std::string ModeCardModel::effectiveEngine() const
{
    return effective().recognition.activeEngineID;
}

LanguageSupport ModeCardModel::effectiveSupport() const
{
    const AppSettings settings = effective();
    const std::string& engine = settings.recognition.activeEngineID;
    // Support depends on both the engine and the model chosen for it, so changing a cloud model
    // can change the language menu.
    return EngineCatalog::languageSupport(engine, ModelChoice::modelForEngine(settings, engine));
}

std::string ModeCardModel::providerID() const
{
    // The mode's own provider wins; without one, the global AI provider is used.
    return mode().llmProviderID.value_or(store_.settings().ai.providerID);
}

// Header.

QString ModeCardModel::modeId() const
{
    return qtText(id().string());
}

bool ModeCardModel::open() const
{
    return ui_.selectedModeID() == id();
}

QString ModeCardModel::name() const
{
    return qtText(mode().name);
}

QString ModeCardModel::summary() const
{
    return qtText(modes::summary(mode(), services_.engineName(effectiveEngine())));
}

bool ModeCardModel::isDefault() const
{
    return store_.settings().modes.activeID == id();
}

QString ModeCardModel::hotkeyId() const
{
    return isDefault() ? qtText(std::string(HotkeyID::main)) : hotkeyIdOfMode();
}

QString ModeCardModel::hotkeyIdOfMode() const
{
    return qtText(HotkeyID::forMode(id()));
}

QString ModeCardModel::hotkeyHint() const
{
    return isDefault() ? qtText(mainKeyHint(store_.settings())) : QString();
}

void ModeCardModel::toggleOpen()
{
    // A single selected id is stored, so opening this card closes any other, and toggling an open
    // card clears the selection.
    ui_.selectedModeID.set(open() ? std::nullopt : std::optional<Uuid>(id()));
}

void ModeCardModel::setName(const QString& name)
{
    binding_.edit([&](Mode& m) { m.name = name.toStdString(); });
}

void ModeCardModel::setHotkey(const std::optional<HotkeySpec>& spec)
{
    // On a non-default card, nullopt is written as well, which removes the mode's own hotkey.
    if (!isDefault()) {
        binding_.edit([&](Mode& m) { m.hotkey = spec; });
        return;
    }
    // The main hotkey cannot be cleared: a nullopt report on the default card is dropped.
    if (!spec)
        return;
    AppSettings settings = store_.settings();
    settings.hotkeys.main = *spec;
    store_.set(std::move(settings));
}

// Stage 1.

bool ModeCardModel::selectionInput() const
{
    return mode().inputKind() == Mode::Input::selection;
}

QVariantList ModeCardModel::engineOptions() const
{
    QVariantList options;
    for (const EngineInfo& row : EngineCatalog::all()) {
        std::string label = services_.engineName(row.id);
        // Engines that are not ready stay selectable; only their title gets a suffix.
        if (!services_.ready(row.id))
            label += " — не готова";
        options.push_back(QVariantMap{{"value", qtText(row.id)}, {"title", qtText(label)}});
    }
    return options;
}

int ModeCardModel::engineIndex() const
{
    const std::string engine = effectiveEngine();
    const auto& all = EngineCatalog::all();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].id == engine)
            return static_cast<int>(i);
    // Returns -1 when the effective engine id is not in the catalog.
    return -1;
}

bool ModeCardModel::showModelPicker() const
{
    const EngineInfo* row = services_.info(effectiveEngine());
    return row && row->kind == EngineKind::cloud;
}

QString ModeCardModel::cloudEngineId() const
{
    return showModelPicker() ? qtText(effectiveEngine()) : QString();
}

QString ModeCardModel::cloudModel() const
{
    if (!showModelPicker())
        return {};
    const Mode m = mode();
    // Without a mode-level model, this shows the model the global settings hold for the effective
    // engine.
    return qtText(m.engineModel.value_or(ModelChoice::modelForEngine(store_.settings(), effectiveEngine())));
}

void ModeCardModel::pickEngine(const QString& engineID)
{
    const std::string engine = engineID.toStdString();
    // A model chosen for one engine does not carry over. When the engine really changes, the
    // mode's model is cleared first so cloudModel falls back to the engine's global choice.
    // Re-picking the same engine keeps the model.
    if (mode().engineID != engine)
        binding_.edit([](Mode& m) { m.engineModel.reset(); });
    binding_.edit([&](Mode& m) { m.engineID = engine; });
}

void ModeCardModel::pickCloudModel(const QString& model)
{
    const std::string engine = effectiveEngine();
    // The engine is pinned to the effective one first. That way a mode that inherited its engine
    // from the global settings stores the model together with the engine it was picked for.
    binding_.edit([&](Mode& m) { m.engineID = engine; });
    binding_.edit([&](Mode& m) { m.engineModel = model.toStdString(); });
}

QString ModeCardModel::languageLabel() const
{
    return qtText(LanguageMenu::of(effective().recognition.language, effectiveSupport()).label);
}

QVariantList ModeCardModel::languageItems() const
{
    const LanguageMenu menu = LanguageMenu::of(effective().recognition.language, effectiveSupport());
    QVariantList items;
    for (const LanguageMenuItem& item : menu.items) {
        // A header goes in before a coded item when several languages may be picked and the list
        // is empty or its last entry has no code. For example, items "", "en", "fr" give: "",
        // header, "en", "fr".
        if (menu.several && !item.code.empty() && (items.empty() || items.back().toMap().value("code") == ""))
            items.push_back(QVariantMap{{"code", QString()}, {"title", QStringLiteral("Можно отметить несколько")},
                {"checked", false}, {"header", true}});
        items.push_back(QVariantMap{
            {"code", qtText(item.code)}, {"title", qtText(item.title)}, {"checked", item.checked}, {"header", false}});
    }
    return items;
}

bool ModeCardModel::languageSeveral() const
{
    return effectiveSupport().several;
}

void ModeCardModel::pickLanguage(const QString& code)
{
    // LanguageMenu works out the resulting set from the current selection and the clicked code.
    // The whole set is then stored in the mode.
    const LanguageSet picked
        = LanguageMenu::of(effective().recognition.language, effectiveSupport()).picked(code.toStdString());
    binding_.edit([&](Mode& m) { m.language = picked; });
}

QString ModeCardModel::notReadyHint() const
{
    // No hint for selection input, and none when the effective engine is ready.
    if (selectionInput() || services_.ready(effectiveEngine()))
        return {};
    return QStringLiteral("Модель не готова: скачай её или добавь ключ во вкладке «Модели».");
}

QString ModeCardModel::languageNote() const
{
    // A note appears only when the mode sets its own language.
    if (selectionInput() || !mode().language)
        return {};
    const std::string engine = effectiveEngine();
    const auto note = CoreTexts::note(effectiveSupport(), effective().recognition.language, services_.engineName(engine));
    return note ? qtText(*note) : QString();
}

QVariantList ModeCardModel::badges() const
{
    const Mode m = mode();
    QVariantList list;
    for (CleanupBadge badge : allCleanupBadges) {
        const CleanupBadgeLook shown = look(badge);
        list.push_back(QVariantMap{{"title", qtText(shown.title)}, {"symbol", qtText(shown.symbol)},
            {"tooltip", qtText(shown.tooltip)}, {"on", isOn(badge, m)}});
    }
    return list;
}

void ModeCardModel::toggleBadge(int index)
{
    // Indexes outside the badge list are ignored.
    if (index < 0 || index >= static_cast<int>(allCleanupBadges.size()))
        return;
    const CleanupBadge badge = allCleanupBadges[static_cast<std::size_t>(index)];
    // Flips the badge: stepsWith rebuilds the mode's steps with that badge turned to the opposite
    // of its current state.
    binding_.edit([&](Mode& m) { m.steps = stepsWith(m, badge, !isOn(badge, m)); });
}

// Stage 2.

bool ModeCardModel::aiOn() const
{
    return mode().usesLLM();
}

QString ModeCardModel::aiProviderId() const
{
    return qtText(providerID());
}

QString ModeCardModel::aiModel() const
{
    const Mode m = mode();
    return qtText(m.llmModel.value_or(ModelChoice::aiModel(store_.settings(), providerID())));
}

QString ModeCardModel::instructionButtonText() const
{
    const Mode m = mode();
    std::string text = instructionTitle(m);
    // For example, a mode with 3 examples shows the instruction title, then " · ", then
    // examplesCount(3). With no examples, or a missing list, only the title appears.
    if (const auto count = m.examples ? m.examples->size() : 0; count > 0)
        text += " · " + examplesCount(static_cast<std::int64_t>(count));
    return qtText(text);
}

QString ModeCardModel::aiHint() const
{
    if (!aiOn())
        return {};
    const LLMReadiness readiness = services_.readiness(providerID());
    // Empty while the provider reports ready; otherwise the readiness text explains why not.
    return readiness.ok ? QString() : qtText(readiness.text);
}

QString ModeCardModel::keyProviderId() const
{
    // A key field is offered only while the AI hint shows a problem and the provider's catalog
    // entry has access data.
    if (aiHint().isEmpty())
        return {};
    const LLMInfo* info = LLMCatalog::info(providerID());
    return info && info->access ? qtText(info->id) : QString();
}

QString ModeCardModel::keyURL() const
{
    if (keyProviderId().isEmpty())
        return {};
    // A non-empty keyProviderId means info() found the provider and its access is set, so both
    // dereferences hold here.
    return qtText(LLMCatalog::info(providerID())->access->keyURL);
}

void ModeCardModel::setAIOn(bool on)
{
    binding_.edit([&](Mode& m) { m.setAIStep(on); });
}

void ModeCardModel::pickAIModel(const QString& providerID, const QString& model)
{
    // Provider and model are always stored together, so the mode never pairs its own model with
    // the global provider.
    binding_.edit([&](Mode& m) { m.llmProviderID = providerID.toStdString(); });
    binding_.edit([&](Mode& m) { m.llmModel = model.toStdString(); });
}

bool ModeCardModel::promptSheetOpen() const
{
    return ui_.promptSheetModeID() == id();
}

void ModeCardModel::openPromptSheet()
{
    ui_.promptSheetModeID.set(id());
}

void ModeCardModel::promptSheetDismissed()
{
    ui_.promptSheetModeID.set(std::nullopt);
}

// Stage 3.

QVariantList ModeCardModel::outputOptions() const
{
    QVariantList options;
    for (Mode::Output output : modes::outputOptions(mode()))
        options.push_back(menuOption(static_cast<int>(options.size()), outputLabel(output)));
    return options;
}

int ModeCardModel::outputIndex() const
{
    const Mode m = mode();
    const auto options = modes::outputOptions(m);
    const auto found = std::find(options.begin(), options.end(), m.outputKind());
    // Returns -1 when the mode's output is not among the options offered for it.
    return found == options.end() ? -1 : static_cast<int>(found - options.begin());
}

void ModeCardModel::pickOutput(int index)
{
    const auto options = modes::outputOptions(mode());
    // Indexes refer to the option list of the current mode; an index outside it is ignored.
    if (index < 0 || index >= static_cast<int>(options.size()))
        return;
    const Mode::Output output = options[static_cast<std::size_t>(index)];
    binding_.edit([&](Mode& m) { m.output = output; });
    // Every pick clears pressEnterAfter, even re-picking the current output.
    binding_.edit([](Mode& m) { m.pressEnterAfter = false; });
}

} // namespace orvane::modes

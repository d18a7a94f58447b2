// The mode card's view-model: opening, header, the writes of every stage
// control, the footer's actions and the further options.

#include <functional>
#include <map>
#include <optional>

#include <QVariantMap>

#include "app/tests/settings/modes/ModesFixture.h"
#include "core/engine/EngineID.h"

namespace orvane::modes {
namespace {

using test::ModesFixture;
using CardTest = ModesFixture;

// Collects each option map's "title" in order, so a test can compare a menu's visible texts in one
// check.
std::vector<QString> labels(const QVariantList& options)
{
    std::vector<QString> out;
    for (const auto& option : options)
        out.push_back(option.toMap().value("title").toString());
    return out;
}

TEST_F(CardTest, ClickingAHeaderOpensItsCardAndClosesTheOther)
{
    ModeCardModel& clean = card(Mode::cleanID());
    ModeCardModel& email = card(Mode::emailID());
    EXPECT_FALSE(clean.open());
    // Only one card is open at a time: opening another card closes the first, and toggling the
    // open card again leaves none open.
    clean.toggleOpen();
    EXPECT_TRUE(clean.open());
    email.toggleOpen();
    EXPECT_TRUE(email.open());
    EXPECT_FALSE(clean.open());
    email.toggleOpen();
    EXPECT_FALSE(email.open());
    // With no card open, the window state's selected mode id is empty.
    EXPECT_EQ(ui.selectedModeID(), std::nullopt);
}

TEST_F(CardTest, RenamingWritesEveryKeystrokeAndAnEmptyName)
{
    ModeCardModel& email = card(Mode::emailID());
    // Each setName call is its own write, so two keystrokes count as two, and an empty name is
    // stored, not refused.
    email.setName("Пи");
    email.setName("");
    EXPECT_EQ(takeWrites(), 2);
    EXPECT_EQ(stored(Mode::emailID()).name, "");
}

TEST_F(CardTest, TheDefaultCardEditsTheMainHotkeyAndCannotClearIt)
{
    ModeCardModel& clean = card(Mode::cleanID());
    ASSERT_TRUE(clean.isDefault());
    // The default card edits the global main hotkey under the id "main" and shows a hint for it.
    EXPECT_EQ(clean.hotkeyId(), "main");
    EXPECT_FALSE(clean.hotkeyHint().isEmpty());
    clean.setHotkey(HotkeySpec::f6);
    EXPECT_EQ(settings().hotkeys.main, HotkeySpec::f6);
    // Passing no key leaves the main key at F6, so the main dictation key cannot be cleared from
    // the card.
    clean.setHotkey(std::nullopt);
    EXPECT_EQ(settings().hotkeys.main, HotkeySpec::f6);

    const Uuid own = addUserMode();
    ModeCardModel& other = card(own);
    // A user mode's hotkey id is "mode-" followed by its uuid string. It has no hint and keeps its
    // key on the mode itself, where passing no key does clear it.
    EXPECT_EQ(other.hotkeyId().toStdString(), "mode-" + own.string());
    EXPECT_TRUE(other.hotkeyHint().isEmpty());
    other.setHotkey(HotkeySpec::optionSpace);
    EXPECT_EQ(stored(own).hotkey, HotkeySpec::optionSpace);
    other.setHotkey(std::nullopt);
    EXPECT_EQ(stored(own).hotkey, std::nullopt);
}

TEST_F(CardTest, EngineMenuListsEveryEngineAndMarksThoseNotReady)
{
    // The fixture's engineReady answers from this set, so only Parakeet v3 counts as ready.
    ready = {std::string(EngineID::parakeetV3)};
    const auto options = card(Mode::cleanID()).engineOptions();
    // There is one option per catalog engine, in catalog order, so option i pairs with row i of
    // EngineCatalog::all().
    ASSERT_EQ(options.size(), static_cast<qsizetype>(EngineCatalog::all().size()));
    for (qsizetype i = 0; i < options.size(); ++i) {
        const auto& row = EngineCatalog::all()[static_cast<std::size_t>(i)];
        const QString label = options[i].toMap().value("title").toString();
        // Every label starts with the engine's name. Only engines missing from `ready` end with
        // the " — не готова" suffix.
        EXPECT_EQ(label.endsWith(" — не готова"), row.id != EngineID::parakeetV3) << row.id;
        EXPECT_TRUE(label.startsWith(QString::fromStdString(row.name))) << row.id;
    }
}

TEST_F(CardTest, PickingAnotherEngineClearsTheModeModelAndTheSameEngineKeepsIt)
{
    const Uuid own = addUserMode();
    store.update([&](AppSettings& s) {
        for (Mode& m : s.modes.list)
            if (m.id == own) {
                m.engineID = std::string(EngineID::openAI);
                m.engineModel = "whisper-1";
            }
    });
    // The setup update is counted too, so the counter is reset here and later counts cover only
    // the card's own writes.
    takeWrites();
    ModeCardModel& c = card(own);
    EXPECT_TRUE(c.showModelPicker());
    EXPECT_EQ(c.cloudModel(), "whisper-1");

    // Picking the engine the mode already has changes nothing: the model stays and no write
    // happens.
    c.pickEngine(QString::fromStdString(std::string(EngineID::openAI)));
    EXPECT_EQ(stored(own).engineModel, "whisper-1");
    EXPECT_EQ(takeWrites(), 0);

    c.pickEngine(QString::fromStdString(std::string(EngineID::parakeetV3)));
    // history keeps the document as it was before each write, so its last entry is the state
    // between the two writes, where the model is already cleared. list.back() is the mode added
    // above.
    EXPECT_EQ(takeWrites(), 2) << "the model cleared, then the engine set";
    EXPECT_EQ(history.back().modes.list.back().engineModel, std::nullopt) << "the first write cleared the model";
    EXPECT_EQ(stored(own).engineID, std::string(EngineID::parakeetV3));
    EXPECT_EQ(stored(own).engineModel, std::nullopt);
    EXPECT_FALSE(c.showModelPicker()) << "a local engine has no model picker";
}

TEST_F(CardTest, PickingACloudModelPinsTheEngineThenTheModel)
{
    const Uuid own = addUserMode();
    // The mode names no engine, so the card follows the general active engine (a cloud one here)
    // and offers its model picker.
    store.update([](AppSettings& s) { s.recognition.activeEngineID = std::string(EngineID::groq); });
    takeWrites();
    ModeCardModel& c = card(own);
    ASSERT_TRUE(c.showModelPicker());
    EXPECT_EQ(c.cloudEngineId().toStdString(), std::string(EngineID::groq));
    // The pick is two writes: the mode's engine is pinned to the engine it was following, then the
    // model is stored. After that, the mode no longer follows the general engine.
    c.pickCloudModel("whisper-large-v3");
    EXPECT_EQ(takeWrites(), 2);
    EXPECT_EQ(stored(own).engineID, std::string(EngineID::groq));
    EXPECT_EQ(stored(own).engineModel, "whisper-large-v3");
}

// The model pickers the card asks for, as the page's services make them.
class CardPickerTest : public ModesFixture {
protected:
    // Record of one picker made through the services: its engine, the callback that reads its
    // current selection, the callback that applies a pick, and how often showModelPick was called
    // for it.
    struct Picker {
        std::string engine;
        std::function<std::string()> selection;
        ModesServices::ModelPick pick;
        int told = 0;
    };

    CardPickerTest()
    {
        // The factory returns a plain QObject owned by the given parent and files its arguments
        // under that pointer, so a test can find them from card.modelPicker().
        services.makeModelPicker = [this](const EngineInfo& engine, std::function<std::string()> selection,
                                       ModesServices::ModelPick pick, QObject* parent) -> QObject* {
            auto* object = new QObject(parent);
            pickers[object] = Picker{engine.id, std::move(selection), std::move(pick), 0};
            return object;
        };
        // at() throws for a pointer the factory never made, so a call about an unknown picker
        // fails the test.
        services.showModelPick = [this](QObject* picker) { ++pickers.at(picker).told; };
    }
    // Closed before the pickers' records go.
    ~CardPickerTest() override { closePage(); }

    // Creates a user mode with the given engine and model in one update, then zeroes the write
    // count so the test starts counting from nothing.
    Uuid modeWith(std::optional<std::string> engine, std::optional<std::string> model)
    {
        const Uuid own = addUserMode();
        store.update([&](AppSettings& s) {
            for (Mode& m : s.modes.list)
                if (m.id == own) {
                    m.engineID = engine;
                    m.engineModel = model;
                }
        });
        takeWrites();
        return own;
    }

    // Keyed by the object pointer the factory returned.
    std::map<QObject*, Picker> pickers;
};

TEST_F(CardPickerTest, ACloudEngineGetsAPickerOfItsModelsALocalOneNone)
{
    const std::string openAI(EngineID::openAI), groq(EngineID::groq), parakeet(EngineID::parakeetV3),
        small(EngineID::whisperSmall);
    struct Case {
        const char* what;
        std::optional<std::string> modeEngine;
        std::optional<std::string> modeModel;
        std::string defaultEngine;
        std::optional<std::string> pickerEngine; // none: no picker
        std::string shown;
    };
    // A mode without its own model shows the engine's entry in engineModels. A mode without an
    // engine uses the general one. A local engine, whether the mode's own or the default, gets no
    // picker.
    const Case cases[] = {
        {"the mode's cloud engine shows the mode's model", groq, "whisper-large-v3", openAI, groq, "whisper-large-v3"},
        {"without a model of its own, the one chosen for the engine on the models page", groq, std::nullopt, openAI,
            groq, "distil-whisper-large-v3-en"},
        {"the default cloud engine when the mode names none", std::nullopt, std::nullopt, openAI, openAI,
            "gpt-4o-transcribe"},
        {"a local engine of the mode", parakeet, std::nullopt, openAI, std::nullopt, ""},
        {"a local default engine", std::nullopt, std::nullopt, small, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case resets the general engine and the per-engine models and makes a fresh mode,
        // so the cases do not depend on one another.
        store.update([&](AppSettings& s) {
            s.recognition.activeEngineID = c.defaultEngine;
            s.recognition.engineModels[openAI] = "gpt-4o-transcribe";
            s.recognition.engineModels[groq] = "distil-whisper-large-v3-en";
        });
        ModeCardModel& card = this->card(modeWith(c.modeEngine, c.modeModel));
        QObject* picker = card.modelPicker();
        if (!c.pickerEngine) {
            EXPECT_EQ(picker, nullptr);
            continue;
        }
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(pickers.at(picker).engine, *c.pickerEngine);
        EXPECT_EQ(pickers.at(picker).selection(), c.shown);
        // A second call returns the same object, so the card builds one picker per engine and
        // reuses it.
        EXPECT_EQ(card.modelPicker(), picker) << "one picker per engine for the card's life";
    }
}

TEST_F(CardPickerTest, APickPinsTheEngineThenTheModelAndThePickerIsTold)
{
    store.update([](AppSettings& s) { s.recognition.activeEngineID = std::string(EngineID::groq); });
    const Uuid own = modeWith(std::nullopt, std::nullopt);
    ModeCardModel& card = this->card(own);
    QObject* picker = card.modelPicker();
    ASSERT_NE(picker, nullptr);
    const int toldBefore = pickers.at(picker).told;

    // Calls the pick callback the way the picker would.
    pickers.at(picker).pick("whisper-large-v3");
    EXPECT_EQ(takeWrites(), 2) << "the engine, then the model";
    // The last history entry is the document before the model write, and groq is already pinned
    // there, which shows the engine was written first.
    EXPECT_EQ(history.back().modes.list.back().engineID, std::string(EngineID::groq));
    EXPECT_EQ(stored(own).engineID, std::string(EngineID::groq));
    EXPECT_EQ(stored(own).engineModel, "whisper-large-v3");
    EXPECT_EQ(pickers.at(picker).selection(), "whisper-large-v3");
    // The card calls showModelPick after the pick so the picker redraws.
    EXPECT_GT(pickers.at(picker).told, toldBefore) << "the picker redraws the new choice";
}

TEST_F(CardTest, LanguagePickWritesTheModeAndOnlyAnOwnChoiceGetsTheNote)
{
    const Uuid own = addUserMode();
    store.update([](AppSettings& s) {
        s.recognition.activeEngineID = std::string(EngineID::parakeetV3);
        s.recognition.language = LanguageSet::russianEnglish();
    });
    ModeCardModel& c = card(own);
    // `ready` is filled after the card exists. The hints below still follow it, because readiness
    // is asked on each call.
    ready = {std::string(EngineID::parakeetV3)};
    EXPECT_TRUE(c.languageNote().isEmpty()) << "the mode follows the general language";
    EXPECT_TRUE(c.notReadyHint().isEmpty());
    // Parakeet takes one language, so picking "en" stores just {"en"}.
    c.pickLanguage("en");
    ASSERT_TRUE(stored(own).language);
    EXPECT_EQ(stored(own).language->codes, std::vector<std::string>{"en"}) << "a one-language engine";
    // The empty code stores the automatic set as the mode's own language, not the absence of one.
    c.pickLanguage("");
    EXPECT_EQ(stored(own).language, LanguageSet::automatic());
    store.update([&](AppSettings& s) {
        for (Mode& m : s.modes.list)
            if (m.id == own)
                m.language = LanguageSet::russianEnglish();
    });
    // With its own two-language set on a one-language engine, the mode now gets the note.
    EXPECT_FALSE(c.languageNote().isEmpty()) << "Parakeet takes one language at a time";
    ready.clear();
    // With `ready` emptied, the same card now reports the engine as not ready.
    EXPECT_EQ(c.notReadyHint(), "Модель не готова: скачай её или добавь ключ во вкладке «Модели».");
}

TEST_F(CardTest, SelectedTextSourceShowsNoHintsButKeepsTheBadges)
{
    const Uuid own = addUserMode();
    ModeCardModel& c = card(own);
    // Input index 1 is selected text. That source hides the readiness hint, keeps three badges,
    // and puts the source instead of an engine name at the start of the summary.
    c.pickInput(1);
    EXPECT_TRUE(c.selectionInput());
    EXPECT_TRUE(c.notReadyHint().isEmpty());
    EXPECT_EQ(c.badges().size(), 3);
    EXPECT_EQ(c.summary().toStdString(), "выделенный текст · без ИИ");
}

TEST_F(CardTest, BadgeClickStoresAnExplicitOrderedList)
{
    const Uuid own = addUserMode();
    ModeCardModel& c = card(own);
    // A new mode has no explicit step list, yet badge 1 reads as on from the defaults.
    ASSERT_EQ(stored(own).steps, std::nullopt);
    EXPECT_TRUE(c.badges()[1].toMap().value("on").toBool());
    c.toggleBadge(1);
    // Badge 1 covers two steps: turning it off drops both replacements and termSpelling. Turning
    // it on puts both back in the fixed order. Each click is one write of the whole list.
    EXPECT_EQ(stored(own).steps, (std::vector{Mode::Step::fillers, Mode::Step::tidy}));
    c.toggleBadge(1);
    EXPECT_EQ(stored(own).steps, (std::vector{Mode::Step::fillers, Mode::Step::replacements,
                                     Mode::Step::termSpelling, Mode::Step::tidy}));
    EXPECT_EQ(takeWrites(), 2);
}

TEST_F(CardTest, TheLanguageModelSwitchTheMenuAndTheInstructionButton)
{
    const Uuid own = addUserMode();
    ModeCardModel& c = card(own);
    EXPECT_FALSE(c.aiOn());
    EXPECT_TRUE(c.aiHint().isEmpty()) << "no readiness hint while the step is off";
    c.setAIOn(true);
    EXPECT_TRUE(c.aiOn());
    // Turning the step on with a blank instruction copies the clean mode's instruction, so the
    // button names that preset.
    EXPECT_EQ(stored(own).instruction, Mode::clean().instruction) << "a blank instruction takes the clean one";
    EXPECT_EQ(c.instructionButtonText(), "Чистый текст");

    // The general provider is not in `keyed`, so the hint asks for a key and keyProviderId points
    // at that provider. Once the provider is keyed, both come back empty.
    EXPECT_EQ(c.aiHint(), "Нужен API-ключ");
    EXPECT_EQ(c.keyProviderId().toStdString(), settings().ai.providerID);
    keyed = {settings().ai.providerID};
    EXPECT_TRUE(c.aiHint().isEmpty());
    EXPECT_TRUE(c.keyProviderId().isEmpty());

    c.pickAIModel("ollama", "llama3");
    // The count covers every write since the mode was added, including turning the step on.
    EXPECT_EQ(takeWrites(), 3);
    EXPECT_EQ(stored(own).llmProviderID, "ollama");
    EXPECT_EQ(stored(own).llmModel, "llama3");
    // The menu id is built from the mode id the same way the hotkey id is.
    EXPECT_EQ(c.aiMenuId().toStdString(), "mode-" + own.string());

    store.update([&](AppSettings& s) {
        for (Mode& m : s.modes.list)
            if (m.id == own)
                m.examples = std::vector<ModeExample>(21, ModeExample{Uuid::random(), "a", "b"});
    });
    // With 21 examples, the count takes the singular plural form and is joined to the preset name
    // with " · ".
    EXPECT_EQ(c.instructionButtonText(), "Чистый текст · 21 пример");
    c.setAIOn(false);
    // Turning the step off stores the raw kind, and the summary then says "без ИИ".
    EXPECT_EQ(stored(own).kind, Mode::Kind::raw);
    EXPECT_EQ(c.summary().toStdString().find("без ИИ") != std::string::npos, true);
}

TEST_F(CardTest, TheInstructionButtonOpensTheSheetOfThisCardOnly)
{
    ModeCardModel& clean = card(Mode::cleanID());
    ModeCardModel& email = card(Mode::emailID());
    clean.openPromptSheet();
    EXPECT_TRUE(clean.promptSheetOpen());
    // One sheet is open per window: opening email's sheet closes clean's.
    email.openPromptSheet();
    EXPECT_TRUE(email.promptSheetOpen());
    EXPECT_FALSE(clean.promptSheetOpen());
    email.promptSheetDismissed();
    // Dismissing the sheet clears the window's sheet mode id.
    EXPECT_EQ(ui.promptSheetModeID(), std::nullopt);
}

TEST_F(CardTest, ResultPickWritesTheOutputThenClearsEnter)
{
    const Uuid own = addUserMode();
    store.update([&](AppSettings& s) {
        for (Mode& m : s.modes.list)
            if (m.id == own)
                m.pressEnterAfter = true;
    });
    takeWrites();
    ModeCardModel& c = card(own);
    EXPECT_EQ(labels(c.outputOptions()), (std::vector<QString>{"Вставить у курсора",
                                             "Вставить и нажать Enter (отправить)", "Только скопировать"}));
    // The default output combined with pressEnterAfter set reads as index 1, insert-and-send.
    EXPECT_EQ(c.outputIndex(), 1) << "Enter after insertion implies insert-and-send";
    c.pickOutput(2);
    // Picking copy takes two writes: the output, then clearing pressEnterAfter.
    EXPECT_EQ(takeWrites(), 2);
    EXPECT_EQ(stored(own).output, Mode::Output::copy);
    EXPECT_FALSE(stored(own).pressEnterAfter);
}

TEST_F(CardTest, SourceSwitchMovesTheResultBetweenReplaceAndInsert)
{
    const Uuid own = addUserMode();
    ModeCardModel& c = card(own);
    c.pickInput(1);
    // Switching to selected text turns insert into replaceSelection in one write, and switching
    // back turns it into insert again.
    EXPECT_EQ(stored(own).output, Mode::Output::replaceSelection);
    EXPECT_EQ(takeWrites(), 1);
    c.pickInput(0);
    EXPECT_EQ(stored(own).output, Mode::Output::insert);

    c.pickInput(1);
    // In the four-option list of a selection mode, index 3 is copy. Copy is not one of the two
    // swapped outputs, so it survives the switch back.
    c.pickOutput(3); // "Только скопировать" among the four of a selection mode
    c.pickInput(0);
    EXPECT_EQ(stored(own).output, Mode::Output::copy) << "another result chosen in between stays";
}

TEST_F(CardTest, FooterOfTheDefaultModeOffersNoDefaultOrDelete)
{
    ModeCardModel& clean = card(Mode::cleanID());
    // On the default card, requestDelete does not start a confirmation, and confirmDelete still
    // leaves the mode in place.
    clean.requestDelete();
    EXPECT_FALSE(clean.confirmingDelete());
    clean.confirmDelete();
    EXPECT_TRUE(SettingsQueries::mode(settings(), Mode::cleanID()));
}

TEST_F(CardTest, MakingDefaultMovesTheMainKeyAndDropsTheOwnHotkey)
{
    const Uuid own = addUserMode();
    ModeCardModel& c = card(own);
    EXPECT_EQ(c.makeDefaultTooltip(), "Режим будет работать на основной клавише диктовки");
    c.setHotkey(HotkeySpec::optionSpace);
    // The tooltip changes once the mode has a hotkey of its own.
    EXPECT_EQ(c.makeDefaultTooltip(), "Режим будет работать на основной клавише, его своя клавиша снимется");
    c.makeDefault();
    EXPECT_EQ(settings().modes.activeID, own);
    // Making the mode default stores its id as activeID and clears its own hotkey, since the main
    // key now runs it.
    EXPECT_EQ(stored(own).hotkey, std::nullopt);
    EXPECT_TRUE(c.isDefault());
}

TEST_F(CardTest, DeletingAsksFirstNamingWhatGoesAndClosesTheCardBeforeTheModeGoes)
{
    ModeCardModel& message = card(Mode::messageID());
    message.toggleOpen();
    const auto rulesBefore = settings().modes.appRules.size();
    message.requestDelete();
    ASSERT_TRUE(message.confirmingDelete());
    EXPECT_EQ(message.deleteQuestion(), "Удалить режим «Сообщение»?");
    // The details are expected to name the Telegram rule that the stock settings tie to this mode.
    EXPECT_TRUE(message.deleteDetails().contains("Telegram")) << message.deleteDetails().toStdString();
    EXPECT_EQ(takeWrites(), 0) << "nothing goes before the answer";

    message.cancelDelete();
    EXPECT_FALSE(message.confirmingDelete());
    EXPECT_TRUE(SettingsQueries::mode(settings(), Mode::messageID()));

    int selectedWhenDeleted = -1;
    // The hook runs when the store changes and records whether a mode was still selected at that
    // moment. A 0 shows the card was closed before the deletion was written.
    store.setOnChange([&](const AppSettings&, const AppSettings&) { selectedWhenDeleted = ui.selectedModeID() ? 1 : 0; });
    message.requestDelete();
    message.confirmDelete();
    EXPECT_EQ(selectedWhenDeleted, 0) << "the card was closed first";
    EXPECT_FALSE(SettingsQueries::mode(settings(), Mode::messageID()));
    // Deleting drops every rule that pointed at the mode and records the built-in's id in
    // deletedBuiltins.
    EXPECT_LT(settings().modes.appRules.size(), rulesBefore);
    for (const AppRule& rule : settings().modes.appRules)
        EXPECT_NE(rule.modeID, Mode::messageID());
    EXPECT_EQ(settings().modes.deletedBuiltins, std::vector<Uuid>{Mode::messageID()});
    EXPECT_EQ(ui.confirmDeleteModeID(), std::nullopt);
}

TEST_F(CardTest, RestoreIsOfferedOnlyForAChangedBuiltinAndPutsBothTextsBack)
{
    ModeCardModel& email = card(Mode::emailID());
    EXPECT_FALSE(email.canRestoreBuiltin());
    // Appending one space through the sheet is enough to make the mode differ from its built-in.
    email.sheet()->setInstruction(QString::fromStdString(stored(Mode::emailID()).instruction + " "));
    EXPECT_TRUE(email.canRestoreBuiltin()) << "a change of white space counts";
    email.setName("Почта");
    takeWrites();
    email.restoreBuiltin();
    // Restoring is two writes, the name and the instruction, and brings back the built-in name.
    EXPECT_EQ(takeWrites(), 2);
    EXPECT_EQ(stored(Mode::emailID()).name, "Письмо");
    EXPECT_FALSE(email.canRestoreBuiltin());

    const Uuid own = addUserMode();
    card(own).setName("Другое");
    // A user mode never offers a restore, whatever its name.
    EXPECT_FALSE(card(own).canRestoreBuiltin()) << "never on a mode of the user";
}

TEST_F(CardTest, FurtherOptionsAndTheirInheritedLabels)
{
    const Uuid own = addUserMode();
    store.update([](AppSettings& s) {
        s.audio.playback = PlaybackAction::pause;
        s.recognition.useVAD = false;
        s.recognition.activeEngineID = std::string(EngineID::whisperSmall);
    });
    ModeCardModel& c = card(own);
    c.toggleMore();
    EXPECT_TRUE(c.moreOpen());
    c.toggleOpen();
    c.toggleOpen();
    // The further-options panel stays open when the card is closed and reopened.
    EXPECT_TRUE(c.moreOpen()) << "closing the card keeps the further options";
    // Index 0 of each menu inherits the general value and names it in parentheses. The other
    // options are explicit values.
    EXPECT_EQ(labels(c.playbackOptions()), (std::vector<QString>{"Как в общих (ставить на паузу)", "Не трогать",
                                               "Ставить на паузу", "Приглушать", "Выключать звук"}));
    EXPECT_EQ(labels(c.vadOptions()), (std::vector<QString>{"Как в общих (выкл)", "Включён", "Выключен"}));
    // Whisper small shows the VAD option, and switching the mode to Parakeet hides it.
    EXPECT_TRUE(c.showVAD()) << "Whisper hallucinates on silence";
    c.pickPlayback(4);
    // Playback index 4 stores mute, and index 0 stores no value, which means inherit.
    EXPECT_EQ(stored(own).playback, PlaybackAction::mute);
    c.pickPlayback(0);
    EXPECT_EQ(stored(own).playback, std::nullopt);
    c.pickVAD(2);
    // VAD index 2 stores false and reads back as index 2.
    EXPECT_EQ(stored(own).useVAD, false);
    EXPECT_EQ(c.vadIndex(), 2);
    c.pickEngine(QString::fromStdString(std::string(EngineID::parakeetV3)));
    EXPECT_FALSE(c.showVAD());
}

TEST_F(CardTest, ACardWhoseModeIsGoneShowsTheCleanModeAndDropsEdits)
{
    const Uuid own = addUserMode("Временный");
    // The card is built directly, outside the page, so it outlives its mode's deletion.
    ModeCardModel c(store, ui, services, own);
    store.update([&](AppSettings& s) { SettingsQueries::deleteMode(s, own); });
    takeWrites();
    EXPECT_EQ(c.name().toStdString(), Mode::clean().name);
    c.setName("x");
    c.toggleBadge(0);
    c.pickOutput(0);
    // With its mode gone, the card shows the clean mode's name, and each edit is dropped without a
    // write.
    EXPECT_EQ(takeWrites(), 0);
}

} // namespace
} // namespace orvane::modes

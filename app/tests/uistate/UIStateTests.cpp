/*
 * Tests the UI state objects. UIState gathers settings, history and onboarding state over one
 * DefaultsStore kept in a temporary folder, and each state object notifies its StateObservers once
 * with willChange and once with didChange for every real change; equal assignments are dropped.
 * Further tests cover SettingsNavigation's back and forward steps with a search query,
 * OnboardingFlow's stored, clamped and reachable steps, the settings sections' raw values and
 * titles, and DictionaryFilter equality and hashing. Notices counts notices per field and checks
 * that each didChange was paired with a willChange.
 */
#include "app/uistate/UIState.h"

#include <gtest/gtest.h>

#include "core/settings/Mode.h"
#include "core/tests/support/TempFolder.h"

namespace orvane::ui {
namespace {

// Five steps, each a title, a symbol name and a colour; tests that need fewer steps cut the list
// with resize.
std::vector<OnboardingStep> fiveSteps()
{
    return {{"Привет", "hand.wave", "blue"}, {"Доступы", "lock", "orange"}, {"Модель", "cpu", "purple"},
        {"Клавиша", "keyboard", "green"}, {"Пробуем", "mic", "red"}};
}

// Counts the notices of one state object, by field.
template <typename Field>
struct Notices {
    // One observer sorts every notice by its Change: willChange goes into will, any other value
    // into did.
    explicit Notices(StateObservers<Field>& observers)
    {
        observers.add([this](Field field, Change change) {
            if (change == Change::willChange)
                ++will[field];
            else
                ++did[field];
        });
    }
    // Returns the did count for the field, zero when there is none, and on the way expects an
    // equal willChange count, so a change announced only on one side fails the test.
    int count(Field field) const
    {
        const auto found = did.find(field);
        const auto before = will.find(field);
        EXPECT_EQ(found == did.end() ? 0 : found->second, before == will.end() ? 0 : before->second);
        return found == did.end() ? 0 : found->second;
    }
    std::map<Field, int> will;
    std::map<Field, int> did;
};

class UIStateTest : public ::testing::Test {
protected:
    // Declared before defaults because members are built in declaration order and defaults.json is
    // placed inside this folder; each test gets a fresh folder, so stored values never carry over.
    test::TempFolder folder;
    DefaultsStore defaults{folder / "defaults.json"};
};

TEST_F(UIStateTest, AFreshLaunchStartsFromTheInitialValues)
{
    // Nothing is stored yet, so every piece of state starts from its initial value.
    UIState ui(defaults, fiveSteps());
    EXPECT_EQ(ui.settings.navigation.current(), SettingsSection::general);
    EXPECT_EQ(ui.settings.dictionaryFilter(), DictionaryFilter::all());
    EXPECT_EQ(ui.settings.newRuleModeID(), Mode::messageID());
    EXPECT_EQ(ui.settings.modelsTab(), ModelsTab::speech);
    EXPECT_EQ(ui.settings.micLevelTick(), 0);
    EXPECT_FALSE(ui.settings.selectedModeID());
    EXPECT_TRUE(ui.history.query().empty());
    EXPECT_FALSE(ui.history.focusedRecordID());
    EXPECT_EQ(ui.onboarding.flow().index(), 0);
    EXPECT_EQ(ui.onboarding.flow().steps().size(), 5u);
    EXPECT_TRUE(ui.onboarding.testText().empty());
}

TEST_F(UIStateTest, TheModelsTabIsReadFromTheDefaults)
{
    struct Case {
        std::optional<json::Value> stored;
        ModelsTab tab;
    };
    // Only "text" and "speech" are read as tabs; an unknown string such as "sound", a number such
    // as 3, or a missing key all fall back to speech.
    const std::vector<Case> cases{{json::Value("text"), ModelsTab::text}, {json::Value("speech"), ModelsTab::speech},
        {json::Value("sound"), ModelsTab::speech}, {json::Value(3), ModelsTab::speech},
        {std::nullopt, ModelsTab::speech}};
    for (const auto& c : cases) {
        if (c.stored)
            defaults.set(SettingsUIState::modelsTabKey, *c.stored);
        else
            defaults.remove(SettingsUIState::modelsTabKey);
        // A new state object per case, since the tab is read from the defaults when the object is
        // built.
        SettingsUIState state(defaults);
        EXPECT_EQ(state.modelsTab(), c.tab) << (c.stored ? c.stored->dump() : "nothing");
    }
}

TEST_F(UIStateTest, AssigningTheSameTabRewritesTheDefaultsButNotifiesNobody)
{
    // "bogus" reads as speech, so the first setModelsTab below finds no change and only rewrites
    // the stored string; the switch to text both writes and notifies once.
    defaults.set(SettingsUIState::modelsTabKey, json::Value("bogus"));
    SettingsUIState state(defaults);
    // The observer type is deduced from state.observers(), so the field type comes from
    // SettingsUIState.
    Notices notices(state.observers());
    state.setModelsTab(ModelsTab::speech);
    EXPECT_EQ(defaults.string(SettingsUIState::modelsTabKey), "speech");
    EXPECT_EQ(notices.count(SettingsUIState::Field::modelsTab), 0);
    state.setModelsTab(ModelsTab::text);
    EXPECT_EQ(defaults.string(SettingsUIState::modelsTabKey), "text");
    EXPECT_EQ(notices.count(SettingsUIState::Field::modelsTab), 1);
}

TEST_F(UIStateTest, OnlyRealChangesNotify)
{
    UIState ui(defaults, fiveSteps());
    Notices settings(ui.settings.observers());
    const Uuid a = Uuid::random();
    const Uuid b = Uuid::random();
    ui.settings.dictionaryFilter.set(DictionaryFilter::group(a));
    // The second set passes an equal filter for the same group, so it adds no notice; group b is a
    // real change and makes the count 2.
    ui.settings.dictionaryFilter.set(DictionaryFilter::group(a));
    EXPECT_EQ(settings.count(SettingsUIState::Field::dictionaryFilter), 1);
    ui.settings.dictionaryFilter.set(DictionaryFilter::group(b));
    EXPECT_EQ(settings.count(SettingsUIState::Field::dictionaryFilter), 2);

    // Each set passes the current tick plus one, a new value every time: 0 to 1 to 2 gives two
    // notices.
    ui.settings.micLevelTick.set(ui.settings.micLevelTick() + 1);
    ui.settings.micLevelTick.set(ui.settings.micLevelTick() + 1);
    EXPECT_EQ(settings.count(SettingsUIState::Field::micLevelTick), 2);
    ui.settings.apiKeyDrafts.set({{"openai", "sk"}});
    // An equal map is not a change, so the drafts notify once.
    ui.settings.apiKeyDrafts.set({{"openai", "sk"}});
    EXPECT_EQ(settings.count(SettingsUIState::Field::apiKeyDrafts), 1);
    EXPECT_EQ(settings.count(SettingsUIState::Field::newReplacementFrom), 0);

    Notices history(ui.history.observers());
    ui.history.focusedRecordID.set(a);
    ui.history.focusedRecordID.set(a);
    // The query is already empty, so setting it empty notifies nothing.
    ui.history.query.set("");
    EXPECT_EQ(history.count(HistoryUIState::Field::focusedRecordID), 1);
    EXPECT_EQ(history.count(HistoryUIState::Field::query), 0);
}

TEST_F(UIStateTest, TheOnboardingFlowIsComparedByIdentity)
{
    UIState ui(defaults, fiveSteps());
    Notices notices(ui.onboarding.observers());
    OnboardingFlow& flow = ui.onboarding.flow();
    // The aliasing constructor makes a pointer that owns nothing but points at the current flow;
    // setFlow compares by pointer, so this counts as no change and the owning pointer is kept.
    ui.onboarding.setFlow(std::shared_ptr<OnboardingFlow>(std::shared_ptr<OnboardingFlow>{}, &flow));
    EXPECT_EQ(notices.count(OnboardingUIState::Field::flow), 0);
    // The equal pointer is not taken: the owning one stays and the flow lives on.
    EXPECT_EQ(&ui.onboarding.flow(), &flow);
    EXPECT_EQ(ui.onboarding.flow().steps().size(), 5u);
    // A new object is a change even though its steps equal the old ones, since only identity is
    // compared.
    ui.onboarding.setFlow(std::make_shared<OnboardingFlow>(fiveSteps(), defaults, std::nullopt));
    EXPECT_EQ(notices.count(OnboardingUIState::Field::flow), 1);
}

// Equal by its key only, so that what is stored can be told apart.
struct Keyed {
    int key = 0;
    std::string payload;
    // Equality ignores the payload, so a kept or a replaced value shows in payload.
    friend bool operator==(const Keyed& a, const Keyed& b) { return a.key == b.key; }
};

TEST(ObservedTest, AnEqualValueLeavesTheStoredOneAndSaysNothing)
{
    enum class Field { only };
    StateObservers<Field> observers;
    int notices = 0;
    observers.add([&](Field, Change) { ++notices; });
    Observed<Field, Keyed> value(observers, Field::only, Keyed{1, "первый"});
    // Equal by key, so the stored value stays "первый" and nothing is said.
    value.set(Keyed{1, "второй"});
    EXPECT_EQ(value().payload, "первый");
    EXPECT_EQ(notices, 0);
    // A new key is stored and announced twice, once as willChange and once as didChange, which
    // makes the count 2.
    value.set(Keyed{2, "третий"});
    EXPECT_EQ(value().payload, "третий");
    EXPECT_EQ(notices, 2);
}

TEST(SettingsSectionTest, RawValuesTitlesAndOrder)
{
    // An unknown or empty raw value gives nothing; below, each section round-trips through
    // rawValue and titles come in the order of allSettingsSections.
    EXPECT_EQ(settingsSection("audio"), SettingsSection::audio);
    EXPECT_EQ(settingsSection("sound"), std::nullopt);
    EXPECT_EQ(settingsSection(""), std::nullopt);
    std::vector<std::string> titles;
    for (SettingsSection section : allSettingsSections) {
        EXPECT_EQ(settingsSection(rawValue(section)), section);
        titles.emplace_back(info(section).title);
    }
    EXPECT_EQ(titles,
        (std::vector<std::string>{"Общие", "Модели", "Режимы диктовки", "Словарь", "История", "Звук", "О программе"}));
    EXPECT_EQ(info(SettingsSection::dictionary), (SettingsSectionInfo{"Словарь", "book.fill", Tint::orange}));
    EXPECT_EQ(info(SettingsSection::about).symbol, "info");
}

TEST(DictionaryFilterTest, EqualityAndHashFollowTheCaseAndTheGroup)
{
    const Uuid a = Uuid::random();
    const std::hash<DictionaryFilter> hash;
    EXPECT_EQ(DictionaryFilter::group(a), DictionaryFilter::group(a));
    EXPECT_NE(DictionaryFilter::group(a), DictionaryFilter::group(Uuid::random()));
    EXPECT_NE(DictionaryFilter::all(), DictionaryFilter::ungrouped());
    EXPECT_EQ(hash(DictionaryFilter::group(a)), hash(DictionaryFilter::group(a)));
    // all and ungrouped are different cases with no group, and their hashes differ as well as
    // their values.
    EXPECT_NE(hash(DictionaryFilter::all()), hash(DictionaryFilter::ungrouped()));
}

TEST(SettingsNavigationTest, GoBackAndForward)
{
    SettingsNavigation<SettingsSection> nav(SettingsSection::general);
    // Setting a query clears the selection, as the next line checks.
    nav.setQuery("звук");
    EXPECT_EQ(nav.selection(), std::nullopt);
    nav.go(SettingsSection::general); // the same section: only the search is cleared
    EXPECT_EQ(nav.query(), "");
    EXPECT_FALSE(nav.canGoBack());
    // Two steps make the history general, dictionary, audio; goBack lands on dictionary and
    // goForward returns to audio.
    nav.go(SettingsSection::dictionary);
    nav.go(SettingsSection::audio);
    nav.goBack();
    EXPECT_EQ(nav.current(), SettingsSection::dictionary);
    EXPECT_TRUE(nav.canGoForward());
    nav.goForward();
    EXPECT_EQ(nav.current(), SettingsSection::audio);
    nav.goBack();
    nav.setSelection(SettingsSection::about); // a new step drops the forward history
    EXPECT_FALSE(nav.canGoForward());
    EXPECT_EQ(nav.selection(), SettingsSection::about);
    // Clearing the selection leaves the current section where it was.
    nav.setSelection(std::nullopt);
    EXPECT_EQ(nav.current(), SettingsSection::about);
}

TEST(SettingsNavigationTest, AStepBackOrForwardEndsTheSearchAndNoStepKeepsIt)
{
    SettingsNavigation<SettingsSection> nav(SettingsSection::general);
    nav.setQuery("звук");
    // With no history, goBack and goForward do nothing, not even clearing the search.
    nav.goBack();
    EXPECT_EQ(nav.query(), "звук") << "nothing to go back to";
    nav.goForward();
    EXPECT_EQ(nav.query(), "звук") << "nothing to go forward to";
    nav.go(SettingsSection::audio);
    nav.setQuery("пауза");
    // A real step back clears the query and makes the section reached the selection again.
    nav.goBack();
    EXPECT_EQ(nav.current(), SettingsSection::general);
    EXPECT_EQ(nav.query(), "");
    EXPECT_EQ(nav.selection(), SettingsSection::general);
    nav.setQuery("пауза");
    nav.goForward();
    EXPECT_EQ(nav.current(), SettingsSection::audio);
    EXPECT_EQ(nav.query(), "");
}

class OnboardingFlowTest : public UIStateTest {
protected:
    static constexpr std::string_view key = OnboardingUIState::stepKey;
    // The stored step, or nothing when no integer is stored under the key.
    std::optional<std::int64_t> stored() const { return defaults.integer(key); }
};

TEST_F(OnboardingFlowTest, StartsAtTheStoredStepBroughtIntoRange)
{
    struct Case {
        std::optional<std::int64_t> stored;
        std::optional<int> start;
        std::size_t steps;
        int index;
    };
    // Stored 7 with five steps is clamped to 4 and -2 to 0; an explicit start of 2 wins over
    // stored 4; zero steps start at 0; nothing stored starts at 0. furthest begins equal to index.
    const std::vector<Case> cases{{7, std::nullopt, 5, 4}, {-2, std::nullopt, 5, 0}, {4, 2, 5, 2},
        {3, std::nullopt, 0, 0}, {std::nullopt, std::nullopt, 5, 0}};
    for (const auto& c : cases) {
        if (c.stored)
            defaults.set(key, json::Value(*c.stored));
        else
            defaults.remove(key);
        auto steps = fiveSteps();
        steps.resize(c.steps);
        OnboardingFlow flow(steps, defaults, std::string(key), c.start);
        EXPECT_EQ(flow.index(), c.index);
        EXPECT_EQ(flow.furthest(), c.index);
    }
}

TEST_F(OnboardingFlowTest, MovesStoresAndReportsOnlyValidSteps)
{
    OnboardingFlow flow(fiveSteps(), defaults, std::string(key));
    std::vector<int> changes;
    flow.onChange = [&](int step) { changes.push_back(step); };
    flow.canOpen = [](int step) { return step != 2; };
    // -1 and 5 are out of range and step 2 is refused by canOpen, so none is stored or reported.
    flow.go(-1);
    flow.go(5);
    flow.go(2);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(stored(), std::nullopt);
    // Going to the current step still stores and reports it.
    flow.go(0); // the current step again: stored and reported once
    EXPECT_EQ(changes, std::vector<int>{0});
    EXPECT_EQ(stored(), 0);
    flow.go(3);
    flow.go(1);
    // Going back to 1 leaves furthest at 3: a step is reachable up to furthest and only if canOpen
    // allows it, so 4 lies beyond and 2 is refused.
    EXPECT_EQ(flow.furthest(), 3);
    EXPECT_TRUE(flow.isReachable(1));
    EXPECT_FALSE(flow.isReachable(2)); // refused by canOpen
    EXPECT_TRUE(flow.isReachable(3));
    EXPECT_FALSE(flow.isReachable(4));
    // canGoBack returning false holds back at step 1.
    flow.canGoBack = [](int) { return false; };
    flow.back();
    EXPECT_EQ(flow.index(), 1);
}

TEST_F(OnboardingFlowTest, RestartAndFinish)
{
    OnboardingFlow flow(fiveSteps(), defaults, std::string(key));
    flow.go(4);
    flow.go(3);
    // Restart resets index and furthest and stores 0.
    flow.restart();
    EXPECT_EQ(flow.index(), 0);
    EXPECT_EQ(flow.furthest(), 0);
    EXPECT_EQ(stored(), 0);
    flow.back(); // at the first step: nothing
    EXPECT_EQ(flow.index(), 0);
    flow.go(4);
    flow.next(); // on the last step: nothing
    EXPECT_EQ(flow.index(), 4);
    // finished removes the stored step but keeps the index, so a flow built later starts at 0.
    flow.finished();
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_EQ(flow.index(), 4);
    OnboardingFlow later(fiveSteps(), defaults, std::string(key));
    EXPECT_EQ(later.index(), 0);
}

} // namespace
} // namespace orvane::ui

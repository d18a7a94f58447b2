/*
 * Tests how stored settings load when they are damaged: bytes go through
 * AppSettings::decodeTolerant at one fixed load time, and each result is compared with a document
 * built from richSettings or the defaults by applying exactly the change the damage should cause.
 * A parameterised table covers unusable input, bad values, sections and list elements, mode
 * repair, optional hotkeys, value migrations and the older flat layout. Further tests check round
 * trips, key order, deep nesting, random damage, whole numbers beyond 64 bits and linear cost. The
 * SettingsMigration tests call flat-layout detection, the flat-to-grouped key map and the dropping
 * of broken list elements directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <algorithm>
#include <functional>
#include <random>

#include "core/tests/settings/SettingsFixtures.h"
#include "core/tests/support/GrowthRatio.h"
#include "core/settings/AppSettings.h"
#include "core/settings/MicPriority.h"
#include "core/settings/SettingsMigration.h"

using namespace orvane;
using orvane::test::richSettings;

namespace {

// One fixed time for every load, so the flat-layout cases can name the exact lastSeen that a
// migrated device id is expected to carry.
constexpr Date loadTime = 800000000.5;

AppSettings load(std::string_view bytes)
{
    return AppSettings::decodeTolerant(bytes, loadTime);
}

// The rich document's JSON after `damage`.
std::string richWith(const std::function<void(json::Value&)>& damage)
{
    // The damage is applied to the parsed JSON tree, not to text, so a case changes only the keys
    // it names and everything else stays a valid serialisation of the rich document.
    json::Value document = richSettings().toJson();
    damage(document);
    return json::dump(document);
}

// The rich document after `change`.
AppSettings richChanged(const std::function<void(AppSettings&)>& change)
{
    AppSettings s = richSettings();
    change(s);
    return s;
}

// Like richChanged, but starting from a default-constructed document, for cases whose stored text
// holds only a few keys.
AppSettings defaultsChanged(const std::function<void(AppSettings&)>& change)
{
    AppSettings s;
    change(s);
    return s;
}

// These are fourSteps and sixSteps from the fixtures with Mode::Step::fillers removed; the filler
// cases pick one by whether a mode's kind is raw.
const std::vector<Mode::Step> rawWithoutFillers{Mode::Step::replacements, Mode::Step::termSpelling, Mode::Step::tidy};
const std::vector<Mode::Step> rewriteWithoutFillers{
    Mode::Step::replacements, Mode::Step::termSpelling, Mode::Step::tidy, Mode::Step::ai, Mode::Step::termSpelling};

// The what text names the case and becomes its gtest name, stored holds the bytes handed to load,
// and expected is the document they must load into.
struct Case {
    const char* what;
    std::string stored;
    AppSettings expected;
    // Only the description is printed, so a failing parameter is named instead of dumped in full.
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }
};

class DamagedDocuments : public ::testing::TestWithParam<Case> { };

TEST_P(DamagedDocuments, LoadIntoTheExpectedDocument)
{
    // The stored bytes are streamed on failure, so the exact input shows beside the two documents.
    EXPECT_EQ(load(GetParam().stored), GetParam().expected) << GetParam().stored;
}

std::vector<Case> damagedDocuments()
{
    // Bound here for the last flat-layout case, whose lambda captures it by reference; this works
    // because defaultsChanged runs the lambda before this function returns.
    const Mode& raw = Mode::builtins()[0];
    return {
        // Nothing usable: the defaults, untouched.
        {"empty bytes", "", AppSettings()},
        {"white space", " \n ", AppSettings()},
        {"not JSON", "settings=1", AppSettings()},
        {"cut short", R"({"general":{"playSounds":false)", AppSettings()},
        {"invalid UTF-8", "\xff\xfe{}", AppSettings()},
        {"top-level array", R"([{"general":{}}])", AppSettings()},
        {"top-level number", "42", AppSettings()},
        {"top-level string", R"("x")", AppSettings()},
        {"top-level null", "null", AppSettings()},
        {"empty object", "{}", AppSettings()},
        {"flat-looking without mainHotkey", R"({"playSounds":false,"language":["de"],"trimSilence":false})",
            AppSettings()},
        {"only unknown keys", R"({"version":3,"general2":{"playSounds":false}})", AppSettings()},

        // A stored document keeps everything that reads.
        {"intact", richWith([](json::Value&) {}), richSettings()},
        {"unknown keys everywhere", richWith([](json::Value& d) {
             // Unknown keys at the root, inside a section, in a mode, in the dictionary and in a
             // microphone element are all ignored, so the document loads exactly as the rich one.
             d["future"] = json::parse(R"({"a":[1,2]})");
             d["general"]["future"] = true;
             d["modes"]["list"][1]["future"] = "x";
             d["text"]["dictionary"]["future"] = 1;
             d["audio"]["micPriority"][0]["future"] = json::Value::array();
         }),
            richSettings()},
        {"a section that is not an object", richWith([](json::Value& d) { d["general"] = "broken"; }),
            richChanged([](AppSettings& s) { s.general = {}; })},
        {"a section missing", richWith([](json::Value& d) { d.erase("overlay"); }),
            richChanged([](AppSettings& s) { s.overlay = {}; })},
        {"a key missing", richWith([](json::Value& d) { d["audio"].erase("boostTarget"); }),
            richChanged([](AppSettings& s) { s.audio.boostTarget = 1.0; })},
        {"a mistyped boolean", richWith([](json::Value& d) { d["general"]["playSounds"] = "no"; }),
            richChanged([](AppSettings& s) { s.general.playSounds = true; })},
        {"several bad values in several sections", richWith([](json::Value& d) {
             // Four bad values in four sections, each falling back alone: 0 is not read as a
             // boolean, an object mapping a model to a number empties engineModels, 2.5 is no
             // whole number so textRetentionDays takes 30, and an anchor name that does not read
             // gives caret.
             d["general"]["playSounds"] = 0;
             d["recognition"]["engineModels"] = json::parse(R"({"cloud.openai":1})");
             d["history"]["textRetentionDays"] = 2.5;
             d["overlay"]["anchor"] = "top";
         }),
            richChanged([](AppSettings& s) {
                s.general.playSounds = true;
                s.recognition.engineModels.clear();
                s.history.textRetentionDays = 30;
                s.overlay.anchor = OverlayAnchor::caret;
            })},
        {"an integral float for a whole number", richWith([](json::Value& d) { d["overlay"]["previewLines"] = 5.0; }),
            richSettings()},
        {"the former pen style", richWith([](json::Value& d) { d["overlay"]["style"] = "pen"; }), richSettings()},
        {"an unknown style name", richWith([](json::Value& d) { d["overlay"]["style"] = "Pencil"; }),
            richChanged([](AppSettings& s) { s.overlay.style = PillStyleID::plain; })},
        {"a style that is no text", richWith([](json::Value& d) { d["overlay"]["style"] = 7; }),
            richChanged([](AppSettings& s) { s.overlay.style = PillStyleID::plain; })},

        // Lists lose only their broken elements.
        {"a broken mode", richWith([](json::Value& d) {
             // Three kinds of damage in one list. The number 7 is dropped, and so are both damaged
             // modes, including the one whose fault lies only inside an example, so a broken
             // example costs its whole mode.
             auto& list = d["modes"]["list"];
             list[1].erase("name"); // the built-in "Как есть"
             list[0]["examples"][0].erase("said");
             list.insert(list.begin(), 7);
         }),
            richChanged([](AppSettings& s) {
                // The broken built-in comes back, as built in, at the end.
                s.modes.list.erase(s.modes.list.begin(), s.modes.list.begin() + 2);
                s.modes.list.push_back(Mode::builtins()[0]);
            })},
        {"broken elements in every other list", richWith([](json::Value& d) {
             // Each list gets a null in front, an object whose fields have the wrong types after
             // its first element, and a string at the end; all three are dropped and every stored
             // element stays, so the result equals the rich document.
             for (auto* list : {&d["modes"]["appRules"], &d["insertion"]["appOverrides"], &d["audio"]["micPriority"],
                      &d["text"]["dictionary"]["entries"]}) {
                 list->insert(list->begin() + 1, json::parse(R"({"id":5,"forms":5})"));
                 list->push_back("x");
                 list->insert(list->begin(), json::Value());
             }
         }),
            richSettings()},
        {"a broken entry beside the older dictionary layout", richWith([](json::Value& d) {
             // An entries list beside the older terms key is still read as the current layout: the
             // broken entry is dropped and terms is ignored.
             d["text"]["dictionary"]["entries"].push_back(json::parse(R"({"forms":"x"})"));
             d["text"]["dictionary"]["terms"] = json::parse(R"(["older"])");
         }),
            richSettings()},
        {"the older dictionary layout", richWith([](json::Value& d) {
             // A dictionary holding only the older replacements key goes through
             // UserDictionary::fromLegacy with no terms and the one replacement, keeping its id,
             // from, to and case flag.
             d["text"]["dictionary"] = json::parse(R"({"replacements":[{"id":"00000000-0000-4000-8000-000000000999",
                 "from":"f","to":"t","caseSensitive":true}]})");
         }),
            richChanged([](AppSettings& s) {
                s.text.dictionary = UserDictionary::fromLegacy(
                    {}, {Replacement{*Uuid::parse("00000000-0000-4000-8000-000000000999"), "f", "t", true}});
            })},
        {"a dictionary that is not an object", richWith([](json::Value& d) { d["text"]["dictionary"] = "words"; }),
            richChanged([](AppSettings& s) { s.text.dictionary = {}; })},
        {"a list that is not a list", richWith([](json::Value& d) { d["audio"]["micPriority"] = "USB"; }),
            richChanged([](AppSettings& s) { s.audio.micPriority.clear(); })},

        // Modes are repaired after reading.
        {"an active mode that is not in the list",
            richWith([](json::Value& d) { d["modes"]["activeID"] = "00000000-0000-4000-8000-000000000777"; }),
            richChanged([](AppSettings& s) { s.modes.activeID = s.modes.list[0].id; })},
        {"an active mode that is no identifier", richWith([](json::Value& d) { d["modes"]["activeID"] = "clean"; }),
            richChanged([](AppSettings& s) { s.modes.activeID = Mode::cleanID(); })},
        {"missing built-ins come back unless deleted", richWith([](json::Value& d) {
             // Removes raw and clean at indices 1 and 2, then the last mode, translate, whose id
             // is also listed as deleted; only raw and clean return, appended in builtins order,
             // while translate stays away.
             auto& list = d["modes"]["list"];
             list.erase(list.begin() + 1, list.begin() + 3); // raw and clean
             list.erase(list.end() - 1);                     // translate
             d["modes"]["deletedBuiltins"] = json::Value::array({Mode::translateID().string()});
         }),
            richChanged([](AppSettings& s) {
                s.modes.list.erase(s.modes.list.begin() + 1, s.modes.list.begin() + 3);
                s.modes.list.pop_back();
                s.modes.list.push_back(Mode::builtins()[0]);
                s.modes.list.push_back(Mode::builtins()[1]);
                s.modes.deletedBuiltins = {Mode::translateID()};
            })},
        {"every mode broken", richWith([](json::Value& d) {
             // An unknown kind makes every mode unreadable; with nothing deleted, the list is
             // rebuilt as exactly Mode::builtins().
             for (auto& mode : d["modes"]["list"])
                 mode["kind"] = "unknown";
         }),
            richChanged([](AppSettings& s) { s.modes.list = Mode::builtins(); })},
        {"every mode broken and every built-in deleted", richWith([](json::Value& d) {
             // The list holds only a number and every built-in id is listed as deleted, so the
             // repair restores nothing and the mode list comes back empty.
             d["modes"]["list"] = json::Value::array({5});
             json::Value deleted = json::Value::array();
             for (const Mode& m : Mode::builtins())
                 deleted.push_back(m.id.string());
             d["modes"]["deletedBuiltins"] = deleted;
         }),
            richChanged([](AppSettings& s) {
                s.modes.list.clear();
                s.modes.deletedBuiltins.clear();
                for (const Mode& m : Mode::builtins())
                    s.modes.deletedBuiltins.push_back(m.id);
            })},

        // Optional hotkeys.
        {"no revert hotkey", richWith([](json::Value& d) { d["hotkeys"].erase("revert"); }),
            richChanged([](AppSettings& s) { s.hotkeys.revert.reset(); })},
        {"a cleared paste-last hotkey stays cleared", richWith([](json::Value& d) { d["hotkeys"].erase("pasteLast"); }),
            richChanged([](AppSettings& s) { s.hotkeys.pasteLast.reset(); })},
        {"a null paste-last hotkey is cleared too",
            richWith([](json::Value& d) { d["hotkeys"]["pasteLast"] = nullptr; }),
            richChanged([](AppSettings& s) { s.hotkeys.pasteLast.reset(); })},
        {"a cleared paste-last hotkey beside a broken main hotkey", richWith([](json::Value& d) {
             // The main hotkey naming capsLock does not read and is expected as HotkeySpec::f6,
             // while the absent pasteLast stays cleared instead of taking its default despite its
             // broken neighbour.
             d["hotkeys"].erase("pasteLast");
             d["hotkeys"]["main"] = json::parse(R"({"modifierKey":"capsLock","modifiers":0})");
         }),
            richChanged([](AppSettings& s) {
                s.hotkeys.pasteLast.reset();
                s.hotkeys.main = HotkeySpec::f6;
            })},
        {"an unreadable paste-last hotkey takes its default",
            richWith([](json::Value& d) { d["hotkeys"]["pasteLast"] = json::parse(R"({"keyCode":97})"); }),
            richChanged([](AppSettings& s) { s.hotkeys.pasteLast = AppSettings().hotkeys.pasteLast; })},
        {"no hotkeys section gives the default paste-last hotkey", richWith([](json::Value& d) { d.erase("hotkeys"); }),
            richChanged([](AppSettings& s) { s.hotkeys = {}; })},

        // Value migrations.
        {"the older lower-volume flag", richWith([](json::Value& d) {
             // Without a stored playback, the older lowerOutputVolume flag decides it, and false
             // maps to PlaybackAction::keep.
             d["audio"].erase("playback");
             d["audio"]["lowerOutputVolume"] = false;
         }),
            richChanged([](AppSettings& s) { s.audio.playback = PlaybackAction::keep; })},
        {"a stored playback wins over the older flag",
            richWith([](json::Value& d) { d["audio"]["lowerOutputVolume"] = false; }), richSettings()},
        {"an older flag that is no boolean", richWith([](json::Value& d) {
             // An older flag that is no boolean is ignored, and playback is expected as
             // PlaybackAction::lower.
             d["audio"].erase("playback");
             d["audio"]["lowerOutputVolume"] = "yes";
         }),
            richChanged([](AppSettings& s) { s.audio.playback = PlaybackAction::lower; })},
        {"fillers switched off", R"({"text":{"removeFillers":false}})", defaultsChanged([&](AppSettings& s) {
             // The older removeFillers=false gives every mode its filler-free steps: three for raw
             // modes and five for all others.
             for (Mode& m : s.modes.list)
                 m.steps = m.kind == Mode::Kind::raw ? rawWithoutFillers : rewriteWithoutFillers;
         })},
        {"fillers switched off keeps modes with steps of their own",
            richWith([](json::Value& d) { d["text"]["removeFillers"] = false; }), richChanged([&](AppSettings& s) {
                // Only modes whose steps are unset take the filler-free lists; rich modes that
                // store steps of their own keep them.
                for (Mode& m : s.modes.list)
                    if (!m.steps)
                        m.steps = m.kind == Mode::Kind::raw ? rawWithoutFillers : rewriteWithoutFillers;
            })},
        {"fillers switched on", R"({"text":{"removeFillers":true}})", AppSettings()},
        {"a fillers flag that is no boolean", R"({"text":{"removeFillers":"false"}})", AppSettings()},

        // The older flat layout.
        {"flat with a device id",
            R"({"mainHotkey":{"modifierKey":"rightOption","modifiers":0},"inputDeviceUID":"usb-1"})",
            defaultsChanged([](AppSettings& s) {
                // In the flat layout a lone inputDeviceUID becomes a one-element micPriority whose
                // name is the id itself, marked as no Bluetooth device and last seen at loadTime.
                s.hotkeys.main = HotkeySpec::rightOption;
                s.audio.micPriority = {KnownMic{"usb-1", "usb-1", false, loadTime}};
            })},
        {"flat with a list and a device id", R"({"mainHotkey":{"keyCode":97,"modifiers":0},"inputDeviceUID":"usb-1",
            "micPriority":[{"id":"a","name":"A","isBluetooth":true,"lastSeen":5}]})",
            defaultsChanged([](AppSettings& s) {
                // When a flat micPriority list is present it is kept as stored and inputDeviceUID
                // adds nothing; the main hotkey used by these flat cases loads equal to the
                // default one, so only the other keys show in the expected documents.
                s.audio.micPriority = {KnownMic{"a", "A", true, 5}};
            })},
        {"flat with a device id that is no text", R"({"mainHotkey":{"keyCode":97,"modifiers":0},"inputDeviceUID":3})",
            AppSettings()},
        {"flat lowering the volume", R"({"mainHotkey":{"keyCode":97,"modifiers":0},"lowerVolumeWhileRecording":true})",
            AppSettings()},
        {"flat keeping the volume", R"({"mainHotkey":{"keyCode":97,"modifiers":0},"lowerVolumeWhileRecording":false})",
            defaultsChanged([](AppSettings& s) { s.audio.playback = PlaybackAction::keep; })},
        {"flat without fillers", R"({"mainHotkey":{"keyCode":97,"modifiers":0},"removeFillers":false})",
            defaultsChanged([&](AppSettings& s) {
                // removeFillers in the flat layout has the same effect on the modes as in the
                // grouped layout.
                for (Mode& m : s.modes.list)
                    m.steps = m.kind == Mode::Kind::raw ? rawWithoutFillers : rewriteWithoutFillers;
            })},
        {"flat with a broken value",
            R"({"mainHotkey":{"keyCode":97,"modifiers":0},"previewLines":"3","playSounds":false})",
            defaultsChanged([](AppSettings& s) { s.general.playSounds = false; })},
        {"grouped and flat keys together read as grouped",
            R"({"hotkeys":{"main":{"keyCode":98,"modifiers":0}},"mainHotkey":{"keyCode":99,"modifiers":0},"playSounds":false})",
            defaultsChanged([](AppSettings& s) {
                // Grouped sections beside flat keys make the document grouped, so the flat
                // mainHotkey and playSounds are ignored; the stored hotkeys section has no
                // pasteLast, so that hotkey is cleared.
                s.hotkeys.main = HotkeySpec(98, {});
                s.hotkeys.pasteLast.reset(); // a stored hotkeys section without it
            })},
        {"flat with raw modes only",
            R"({"mainHotkey":{"keyCode":97,"modifiers":0},"activeModeID":"00000000-0000-0000-0000-000000000001"})",
            defaultsChanged([&](AppSettings& s) { s.modes.activeID = raw.id; })},
    };
}

// Test names come from what, with every character that is not alphanumeric turned into an
// underscore, since gtest accepts only such names.
INSTANTIATE_TEST_SUITE_P(SettingsLoading, DamagedDocuments, ::testing::ValuesIn(damagedDocuments()),
    [](const ::testing::TestParamInfo<Case>& info) {
        std::string name;
        // The cast to unsigned char keeps std::isalnum defined for bytes above 127.
        for (const char* c = info.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(SettingsLoading, SavingThenLoadingGivesTheDocumentBack)
{
    // Both the defaults and the rich document must survive toJson, dump and load unchanged.
    for (const AppSettings& settings : {AppSettings(), richSettings()})
        EXPECT_EQ(load(json::dump(settings.toJson())), settings);
}

TEST(SettingsLoading, AClearedPasteLastHotkeyStaysClearedAcrossReloads)
{
    AppSettings settings;
    // A cleared pasteLast must be written in a form that reads back as cleared, not as the
    // default; the second load checks that it stays so after a second save.
    settings.hotkeys.pasteLast.reset();
    AppSettings loaded = load(json::dump(settings.toJson()));
    EXPECT_EQ(loaded.hotkeys.pasteLast, std::nullopt);
    EXPECT_EQ(load(json::dump(loaded.toJson())), settings);
}

// Stored values nested far deeper than any field (damage, or a hand-edited
// store) load like any other unreadable value instead of exhausting the stack.
TEST(SettingsLoading, DeeplyNestedValuesAreCutOff)
{
    // With a depth of 200000, deepArray is 200000 opening brackets followed by as many closing
    // ones, and deepObject wraps the value 1 in 200000 objects under the key a.
    const std::size_t depth = 200000;
    const std::string deepArray = std::string(depth, '[') + std::string(depth, ']');
    std::string deepObject;
    for (std::size_t i = 0; i < depth; ++i)
        deepObject += R"({"a":)";
    deepObject += "1" + std::string(depth, '}');

    // Each case puts a deep value in a different place, and each must load with playSounds=false
    // and everything else at its default: the deep value is dropped like any unreadable one
    // without costing the readable keys beside it.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"unknown key", R"({"general":{"playSounds":false,"future":)" + deepArray + "}}"},
        {"field", R"({"general":{"playSounds":false},"history":{"textRetentionDays":)" + deepObject + "}}"},
        {"list element", R"({"general":{"playSounds":false},"audio":{"micPriority":[)" + deepArray + "]}}"},
        {"unknown section", R"({"general":{"playSounds":false},"future":)" + deepObject + "}"},
        {"flat layout", R"({"mainHotkey":{"keyCode":97,"modifiers":0},"playSounds":false,"modes":)" + deepArray + "}"},
    };
    AppSettings expected;
    expected.general.playSounds = false;
    for (const auto& [what, stored] : cases)
        EXPECT_EQ(load(stored), expected) << what;

    // A document of ordinary depth keeps its deepest values.
    EXPECT_EQ(load(json::dump(richSettings().toJson())), richSettings());
}

// Every field of every section in turn gets a value of the wrong type; only
// that field falls back to its default.
TEST(SettingsLoading, ABadValueResetsOnlyItsOwnKey)
{
    // For each key of each section of the rich JSON in turn, numbers are replaced by a string and
    // every other value by 12345, so the stored value always has the wrong type.
    const json::Value rich = richSettings().toJson();
    const json::Value defaults = AppSettings().toJson();
    for (const auto& [section, fields] : rich.items()) {
        for (const auto& [key, value] : fields.items()) {
            json::Value damaged = rich;
            damaged[section][key] = value.is_number() ? json::Value("bad") : json::Value(12345);

            json::Value expected = rich;
            // A key the default document does not write is erased instead, so fromJson gives that
            // field its default; the expected value goes through fromJson so that two documents
            // are compared.
            if (defaults[section].contains(key))
                expected[section][key] = defaults[section][key];
            else
                expected[section].erase(key);
            EXPECT_EQ(load(json::dump(damaged)), AppSettings::fromJson(expected)) << section << "." << key;
        }
    }
}

// The rich document written with every object's keys in reverse order.
std::string reversed(const json::Value& value)
{
    // Builds the JSON text by hand, putting each object's members at the front of the list so they
    // come out in reverse; array order is kept, and keys and scalars go through dump so they stay
    // escaped.
    if (value.is_object()) {
        std::vector<std::string> members;
        for (const auto& [key, member] : value.items())
            members.insert(members.begin(), json::Value(key).dump() + ":" + reversed(member));
        std::string out = "{";
        for (std::size_t i = 0; i < members.size(); ++i)
            out += (i ? "," : "") + members[i];
        return out + "}";
    }
    if (value.is_array()) {
        std::string out = "[";
        for (std::size_t i = 0; i < value.size(); ++i)
            out += (i ? "," : "") + reversed(value[i]);
        return out + "]";
    }
    return value.dump();
}

TEST(SettingsLoading, KeysMayComeInAnyOrder)
{
    std::string text = reversed(richSettings().toJson());
    // Both asserts prove the reordering took effect, so the final check really loads keys in a
    // different order.
    ASSERT_NE(text, json::dump(richSettings().toJson()));
    ASSERT_TRUE(text.starts_with(R"({"text":)")) << text.substr(0, 40);
    EXPECT_EQ(load(text), richSettings());
}

// Random damage anywhere in the document never makes loading fail, and what
// it gives is always a document that writes and reads back unchanged.
TEST(SettingsLoading, RandomDamageAlwaysGivesAUsableDocument)
{
    // One value of each JSON kind plus extremes: null, a boolean, a negative number, a double near
    // the largest, a string, an empty array, an empty object and a mixed array.
    const std::vector<json::Value> replacements = {json::Value(), json::Value(true), json::Value(-1),
        json::Value(1e308), json::Value("x"), json::Value::array(), json::Value::object(), json::parse("[1,{}]")};
    // A fixed seed gives the same 120 rounds on every run, so a failure repeats.
    std::mt19937 random(20240611);
    const json::Value rich = richSettings().toJson();
    const json::Value::json_pointer root;
    std::vector<json::Value::json_pointer> paths;
    // Records a JSON pointer to every node of the rich document in depth-first order, the root
    // included.
    std::function<void(const json::Value&, const json::Value::json_pointer&)> collect
        = [&](const json::Value& v, const json::Value::json_pointer& at) {
              paths.push_back(at);
              if (v.is_object())
                  for (const auto& [key, member] : v.items())
                      collect(member, at / key);
              else if (v.is_array())
                  for (std::size_t i = 0; i < v.size(); ++i)
                      collect(v[i], at / i);
          };
    collect(rich, root);

    for (int round = 0; round < 120; ++round) {
        json::Value damaged = rich;
        for (int hits = 0; hits < 3; ++hits) {
            // A chosen path may no longer exist once an earlier hit in the same round replaced one
            // of its ancestors, so such hits are skipped, as is the root; a round can therefore
            // damage fewer than three places.
            const auto& path = paths[random() % paths.size()];
            if (path.empty() || !damaged.contains(path))
                continue;
            damaged[path] = replacements[random() % replacements.size()];
        }
        AppSettings loaded;
        // The damaged JSON is printed with the first throw, and the test stops there.
        ASSERT_NO_THROW(loaded = load(json::dump(damaged))) << damaged.dump();
        // The loaded document must be a fixed point: written out and read back with fromJson, it
        // compares equal to itself.
        EXPECT_EQ(AppSettings::fromJson(json::parse(json::dump(loaded.toJson()))), loaded);
    }
}

TEST(SettingsMigration, TheFlatLayoutMovesEveryKeyOfTheMap)
{
    // The map is expected to have 40 rows; each flat key is given a string naming itself, so the
    // grouped result shows where each one went.
    EXPECT_EQ(SettingsMigration::map.size(), 40u);
    json::Value flat = json::Value::object();
    for (const auto& row : SettingsMigration::map)
        flat[std::string(row.flatKey)] = std::string(row.flatKey) + " value";
    flat["unknownKey"] = 1;
    ASSERT_TRUE(SettingsMigration::isFlat(flat));

    // Summed over all groups, the grouped keys must again number 40, so no row is lost or merged,
    // and the key outside the map is not carried over.
    json::Value grouped = SettingsMigration::flatToGrouped(flat, loadTime);
    std::size_t moved = 0;
    for (const auto& [group, keys] : grouped.items())
        moved += keys.size();
    EXPECT_EQ(moved, 40u);
    // These rows change their name on the way, and their string values show that values move
    // without any type check.
    EXPECT_EQ(grouped["hotkeys"]["pasteLast"], "pasteLastHotkey value");
    EXPECT_EQ(grouped["recognition"]["engineModels"], "cloudModels value");
    EXPECT_EQ(grouped["insertion"]["restoreDelayMs"], "clipboardRestoreDelayMs value");
    EXPECT_EQ(grouped["audio"]["lowerOutputVolume"], "lowerVolumeWhileRecording value");
    EXPECT_EQ(grouped["modes"]["list"], "modes value");
    EXPECT_FALSE(grouped.contains("unknownKey"));
}

TEST(SettingsMigration, WhatCountsAsFlat)
{
    // Only mainHotkey at the top level marks the flat layout: playSounds alone is not enough, and
    // a hotkeys section beside mainHotkey makes the document grouped.
    EXPECT_TRUE(SettingsMigration::isFlat(json::parse(R"({"mainHotkey":1})")));
    EXPECT_FALSE(SettingsMigration::isFlat(json::parse(R"({})")));
    EXPECT_FALSE(SettingsMigration::isFlat(json::parse(R"({"playSounds":true})")));
    EXPECT_FALSE(SettingsMigration::isFlat(json::parse(R"({"mainHotkey":1,"hotkeys":{}})")));
}

TEST(SettingsMigration, KeptListElementsStayExactlyAsStored)
{
    // micPriority holds a full element with an extra key, an element with only an id, and a
    // number; entries holds one element with a phrase and one with a numeric form list; insertion
    // is an array and modes.list is an object.
    json::Value root = json::parse(R"({"audio":{"micPriority":[
        {"id":"a","name":"A","isBluetooth":false,"lastSeen":1.0,"extra":[1]}, {"id":"b"}, 3]},
        "text":{"dictionary":{"entries":[{"phrase":"p","z":null}, {"forms":[1]}], "terms":["t"]}},
        "insertion":[], "modes":{"list":{}}})");
    json::Value cleaned = SettingsMigration::dropBrokenListElements(root);
    // The kept element is compared whole, extra key included, and lastSeen must stay a float: 1.0
    // is not narrowed to an integer.
    EXPECT_EQ(cleaned["audio"]["micPriority"],
        json::parse(R"([{"id":"a","name":"A","isBluetooth":false,"lastSeen":1.0,"extra":[1]}])"));
    EXPECT_TRUE(cleaned["audio"]["micPriority"][0]["lastSeen"].is_number_float());
    // Only the entry with forms [1] is dropped, and the null inside the kept entry survives.
    EXPECT_EQ(cleaned["text"]["dictionary"]["entries"], json::parse(R"([{"phrase":"p","z":null}])"));
    EXPECT_EQ(cleaned["text"]["dictionary"]["terms"], json::parse(R"(["t"])"));
    // A section or list of another shape than expected comes back as it was instead of being
    // changed.
    EXPECT_EQ(cleaned["insertion"], json::Value::array());
    EXPECT_EQ(cleaned["modes"]["list"], json::Value::object());
}

} // namespace

// A whole number beyond the signed 64-bit range is no value of an Int field:
// the field gets its default (never a wrapped-around negative number) and
// every other stored key is kept.
TEST(SettingsLoading, IntFieldsBeyondTheirRangeFallBackToTheirDefault)
{
    const std::vector<std::pair<const char*, const char*>> intFields = {
        {"recognition", "unloadModelAfterMinutes"},
        {"insertion", "restoreDelayMs"},
        {"overlay", "previewLines"},
        {"history", "textRetentionDays"},
        {"history", "audioRetentionDays"},
    };
    const json::Value rich = richSettings().toJson();
    const json::Value defaults = AppSettings().toJson();
    for (const auto& [section, key] : intFields) {
        // 2^63 and 2^64-1 both lie above the largest signed 64-bit value.
        for (std::uint64_t number : {std::uint64_t{1} << 63, ~std::uint64_t{0}}) {
            json::Value damaged = rich;
            // The assert below checks that the dump writes all the digits, so the loader really
            // reads the out-of-range number and not a converted one.
            damaged[section][key] = number; // written as an unsigned number
            const std::string text = json::dump(damaged);
            ASSERT_NE(text.find(std::to_string(number)), std::string::npos);

            json::Value expected = rich;
            // Only the damaged key takes its default; every other key keeps its rich value.
            expected[section][key] = defaults[section][key];
            EXPECT_EQ(load(text), AppSettings::fromJson(expected)) << section << "." << key << " = " << number;
        }
    }
}

// A section with one unreadable field and a great many keys that name no
// field: the key-by-key fallback must not re-read the section once per key
// (that made start-up take minutes): sixteen times the keys take at most
// about sixteen times the processor time (the square took 300 times). The
// time itself is measured in bench/SettingsBench.cpp.
TEST(SettingsLoading, ManyUnknownKeysBesideABadFieldLoadInLinearTime)
{
    // The general section holds playSounds, launchAtLogin as a string and the given number of
    // unknown keys with numeric values, followed by a readable history section.
    const auto document = [](int unknownKeys) {
        std::string stored = R"({"general":{"playSounds":false,"launchAtLogin":"bad")";
        for (int i = 0; i < unknownKeys; ++i)
            stored += ",\"unknown" + std::to_string(i) + "\":" + std::to_string(i);
        stored += R"(},"history":{"textRetentionDays":7}})";
        return stored;
    };
    AppSettings expected;
    expected.general.playSounds = false;
    expected.history.textRetentionDays = 7;
    // Each returned function owns its stored text, built by the capture once and outside the timed
    // call, but holds expected by reference, so it must not outlive this test.
    const auto loading = [&](int unknownKeys) -> std::function<void()> {
        return [&expected, stored = document(unknownKeys)] { EXPECT_EQ(load(stored), expected); };
    };
    EXPECT_LT(test::growthRatio(loading, 500), test::linearGrowthLimit);
}

// The tolerant reading of a stored settings document. Whatever is stored, the
// result is a complete document that keeps every value that still reads.

#include "core/settings/AppSettings.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>
#include <vector>

#include "core/common/OrvaneError.h"
#include "core/settings/SettingsMigration.h"

namespace orvane {

namespace {

template <typename Section>
void readSection(const json::Value& value)
{
    (void)Section::fromJson(value);
}

struct SectionReader {
    std::string_view key;
    void (*read)(const json::Value&); // throws OrvaneError when the section does not read
    // Fields the section reads that its default may leave out.
    std::array<std::string_view, 2> optionalFields{};
};

constexpr std::array<SectionReader, 10> sectionReaders{{
    {"general", &readSection<GeneralPrefs>},
    {"hotkeys", &readSection<HotkeyPrefs>, {"pasteLast", "revert"}},
    {"recognition", &readSection<RecognitionPrefs>},
    {"text", &readSection<TextPrefs>},
    {"ai", &readSection<AIPrefs>},
    {"modes", &readSection<ModePrefs>},
    {"insertion", &readSection<InsertionPrefs>},
    {"overlay", &readSection<OverlayPrefs>},
    {"audio", &readSection<AudioPrefs>},
    {"history", &readSection<HistoryPrefs>},
}};

const SectionReader* readerFor(std::string_view key)
{
    for (const auto& reader : sectionReaders)
        if (reader.key == key)
            return &reader;
    return nullptr;
}

bool sectionReads(const SectionReader& reader, const json::Value& section)
{
    try {
        reader.read(section);
        return true;
    } catch (const OrvaneError&) {
        return false;
    }
}

std::optional<AppSettings> readStrictly(const json::Value& document)
{
    try {
        return AppSettings::fromJson(document);
    } catch (const OrvaneError&) {
        return std::nullopt;
    }
}

// No field of the document lies deeper than a few levels. A stored value
// nested far deeper can only be damage, and copying it (which recurses once per
// level) would exhaust the stack: it is cut off where it passes the limit and
// reads as null there, like any other value that belongs to no field.
constexpr std::size_t deepestStoredLevel = 32;

void cutOffDeepValues(json::Value& root)
{
    std::vector<std::pair<json::Value*, std::size_t>> pending{{&root, 0}};
    while (!pending.empty()) {
        auto [value, level] = pending.back();
        pending.pop_back();
        if (!value->is_structured())
            continue;
        if (level == deepestStoredLevel) {
            *value = nullptr; // destroyed without recursion
            continue;
        }
        for (auto& member : *value)
            pending.emplace_back(&member, level + 1);
    }
}

// The writer leaves out a cleared paste-last hotkey. A stored "hotkeys"
// section without one therefore means the user cleared it, and the defaults
// must not bring it back.
bool pasteLastCleared(const json::Value& stored)
{
    auto hotkeys = stored.find("hotkeys");
    if (hotkeys == stored.end() || !hotkeys->is_object())
        return false;
    auto pasteLast = hotkeys->find("pasteLast");
    return pasteLast == hotkeys->end() || pasteLast->is_null();
}

// "removeFillers": false in the older text section turned the fillers step off
// for every mode that had no steps of its own.
bool fillersSwitchedOff(const json::Value& stored)
{
    auto text = stored.find("text");
    if (text == stored.end() || !text->is_object())
        return false;
    auto flag = text->find("removeFillers");
    return flag != text->end() && flag->is_boolean() && !flag->get<bool>();
}

// The older "lowerOutputVolume" flag becomes the playback action, unless one is stored.
void migratePlayback(json::Value& stored)
{
    auto audio = stored.find("audio");
    if (audio == stored.end() || !audio->is_object() || audio->contains("playback"))
        return;
    auto lower = audio->find("lowerOutputVolume");
    if (lower != audio->end() && lower->is_boolean())
        (*audio)["playback"] = lower->get<bool>() ? "lower" : "keep";
}

// Every stored section written over its defaults, one level deep.
json::Value mergedOverDefaults(const json::Value& stored, const json::Value& defaults)
{
    json::Value merged = defaults;
    for (const auto& [key, section] : stored.items()) {
        auto base = merged.find(key);
        if (!section.is_object() || base == merged.end() || !base->is_object())
            continue;
        for (const auto& [field, value] : section.items())
            (*base)[field] = value;
    }
    return merged;
}

bool isField(const SectionReader& reader, const json::Value& defaultSection, const std::string& key)
{
    return defaultSection.contains(key)
        || std::find(reader.optionalFields.begin(), reader.optionalFields.end(), key) != reader.optionalFields.end();
}

// Every stored field tried on its own, on top of the defaults and the fields
// accepted before it; a field that does not read keeps its default. Sections
// read independently of each other, so only the changed section is re-read.
// Keys that name no field are skipped: the strict reading ignores them, and
// trying each of them would re-read the section once per key, which makes a
// section holding many of them cost the square of its size.
json::Value keyByKey(const json::Value& stored, const json::Value& defaults)
{
    json::Value accepted = defaults;
    for (const auto& [key, section] : stored.items()) {
        const SectionReader* reader = readerFor(key);
        if (!reader || !section.is_object())
            continue; // not a section: the strict reading ignores it
        json::Value& target = accepted[key];
        const json::Value defaultSection = target;
        for (const auto& [field, value] : section.items()) {
            if (!isField(*reader, defaultSection, field))
                continue;
            json::Value previous = target.contains(field) ? target[field] : json::Value();
            const bool hadField = target.contains(field);
            target[field] = value;
            if (sectionReads(*reader, target))
                continue;
            if (hadField)
                target[field] = std::move(previous);
            else
                target.erase(field);
        }
    }
    return accepted;
}

void repair(AppSettings& settings, bool withoutFillers)
{
    ModePrefs& modes = settings.modes;
    const std::set<Uuid> deleted(modes.deletedBuiltins.begin(), modes.deletedBuiltins.end());
    modes.list = Mode::mergingBuiltins(std::move(modes.list), deleted);

    const bool activeExists
        = std::any_of(modes.list.begin(), modes.list.end(), [&](const Mode& m) { return m.id == modes.activeID; });
    if (!activeExists && !modes.list.empty())
        modes.activeID = modes.list.front().id;

    if (!withoutFillers)
        return;
    using Step = Mode::Step;
    for (Mode& mode : modes.list) {
        if (mode.steps)
            continue;
        if (mode.kind == Mode::Kind::raw)
            mode.steps = std::vector{Step::replacements, Step::termSpelling, Step::tidy};
        else
            mode.steps = std::vector{Step::replacements, Step::termSpelling, Step::tidy, Step::ai, Step::termSpelling};
    }
}

} // namespace

AppSettings AppSettings::decodeTolerant(std::string_view bytes, Date now)
{
    const AppSettings defaults;
    std::optional<json::Value> parsed = json::tryParse(bytes);
    if (!parsed || !parsed->is_object())
        return defaults;
    json::Value stored = std::move(*parsed);
    cutOffDeepValues(stored);
    json::Value defaultJson = defaults.toJson();

    if (pasteLastCleared(stored))
        defaultJson["hotkeys"].erase("pasteLast");
    if (SettingsMigration::isFlat(stored))
        stored = SettingsMigration::flatToGrouped(stored, now);
    stored = SettingsMigration::dropBrokenListElements(std::move(stored));
    const bool withoutFillers = fillersSwitchedOff(stored);
    migratePlayback(stored);

    std::optional<AppSettings> result = readStrictly(mergedOverDefaults(stored, defaultJson));
    if (!result)
        result = readStrictly(keyByKey(stored, defaultJson));
    if (!result)
        return defaults;
    repair(*result, withoutFillers);
    return *result;
}

} // namespace orvane

/*
 * Pins down EngineCatalog's static table of nine engines, row by row. Each row's texts, kind,
 * capability bits, language support, fallback rank, access data, price, models and cloud factory
 * are checked. The tests also check the derived views: `local()` and `cloud()` in catalog order,
 * exact-id lookup with `info`, per-model language support, model-list filtering, and the
 * EngineCapabilities bit-set operations.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "core/services/DeepgramSTT.h"
#include "core/services/ElevenLabsSTT.h"
#include "core/services/EngineCatalog.h"
#include "core/http/HTTP.h"
#include "core/services/OpenAICompatibleSTT.h"
#include "core/engine/EngineID.h"

using namespace orvane;

namespace {

using Strings = std::vector<std::string>;
using Caps = EngineCapabilities;
using Several = LanguageSupport::SeveralBecomes;

// Collects the ids of the rows in their order, so whole lists can be compared at once.
Strings ids(const std::vector<EngineInfo>& rows)
{
    Strings out;
    for (const auto& row : rows)
        out.push_back(row.id);
    return out;
}

} // namespace

TEST(EngineCatalog, TheNineRowsInOrderWithTheirTexts)
{
    struct Row {
        std::string id, name, bestFor, sizeText;
    };
    const std::vector<Row> expected = {
        {"local.whisper.large-v3-turbo-632mb", "Whisper large-v3 turbo", "Лучше всего со смесью русского и английского",
            "~650 МБ"},
        {"local.parakeet.v3", "Parakeet v3", "Самая быстрая; 25 языков, включая русский", "~480 МБ"},
        {"apple.speech", "Linux (встроенный)", "Только английский: другие языки Debian не ставит", "~40 МБ, ставит Debian"},
        {"local.whisper.large-v3-turbo", "Whisper large-v3 turbo (полная)",
            "Без сжатия: дольше скачивается и готовится", "~1,6 ГБ"},
        {"local.whisper.small", "Whisper small", "Если мало памяти", "~250 МБ"},
        {"cloud.openai", "OpenAI", "Точная, хорошо держит смесь ru+en", ""},
        {"cloud.groq", "Groq", "Очень быстрая и дешёвая", ""},
        {"cloud.deepgram", "Deepgram", "Быстрая, поддерживает список терминов", ""},
        {"cloud.elevenlabs", "ElevenLabs", "Высокая точность на многих языках", ""},
    };
    const auto& all = EngineCatalog::all();
    ASSERT_EQ(all.size(), expected.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(all[i].id, expected[i].id);
        EXPECT_EQ(all[i].name, expected[i].name);
        EXPECT_EQ(all[i].bestFor, expected[i].bestFor);
        EXPECT_EQ(all[i].sizeText, expected[i].sizeText);
        // Every local or system row has a detail text, and no cloud row has one.
        EXPECT_EQ(all[i].detail.empty(), all[i].isCloud());
    }
    EXPECT_EQ(all[2].detail, "pocketsphinx, работает на устройстве");
    EXPECT_EQ(all[4].detail, "Лёгкая версия Whisper");
    EXPECT_NE(all[0].detail.find("OpenAI Whisper"), std::string::npos);
    EXPECT_NE(all[0].detail.find("(сжатая версия)"), std::string::npos);
    // Row 0's detail is row 3's detail with " (сжатая версия)" appended.
    EXPECT_EQ(all[3].detail + " (сжатая версия)", all[0].detail);
    EXPECT_NE(all[1].detail.find("NVIDIA"), std::string::npos);
}

TEST(EngineCatalog, KindsTraitsLanguagesAndRanks)
{
    struct Row {
        EngineKind kind;
        std::int64_t capabilities;
        Strings codes;
        bool detects, several;
        Several becomes;
        std::int64_t rank;
    };
    const Strings known = LanguageSet::known();
    // The capability bits are hallucinatesOnSilence 1, needsCompile 2, acceptsVocabulary 4,
    // supportsStreaming 8, worksOffline 16 and decodesWhileRecording 32. So 55 = 1+2+4+16+32, 50 =
    // 2+16+32, 28 = 4+8+16 and 37 = 1+4+32. Only the Deepgram row (4) marks several languages as
    // supported.
    const std::vector<Row> expected = {
        {EngineKind::local, 55, known, true, false, Several::first, 10},
        {EngineKind::local, 50, {"ru", "en", "uk", "es", "de", "fr", "it", "pt", "pl"}, true, false, Several::automatic,
            0},
        {EngineKind::system, 28, known, false, false, Several::first, 30},
        {EngineKind::local, 55, known, true, false, Several::first, 12},
        {EngineKind::local, 55, known, true, false, Several::first, 20},
        {EngineKind::cloud, 37, known, true, false, Several::automatic, 100},
        {EngineKind::cloud, 37, known, true, false, Several::automatic, 100},
        {EngineKind::cloud, 4, known, true, true, Several::automatic, 100},
        {EngineKind::cloud, 32, known, true, false, Several::automatic, 100},
    };
    const auto& all = EngineCatalog::all();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(all[i].id);
        EXPECT_EQ(all[i].kind, expected[i].kind);
        EXPECT_EQ(all[i].capabilities.rawValue, expected[i].capabilities);
        EXPECT_EQ(all[i].languages,
            (LanguageSupport{expected[i].codes, expected[i].detects, expected[i].several, expected[i].becomes}));
        EXPECT_EQ(all[i].fallbackRank, expected[i].rank);
    }
    EXPECT_EQ(all[0].capabilities,
        (Caps{Caps::hallucinatesOnSilence, Caps::needsCompile, Caps::acceptsVocabulary, Caps::worksOffline,
            Caps::decodesWhileRecording}));
    EXPECT_EQ(all[2].capabilities, (Caps{Caps::acceptsVocabulary, Caps::supportsStreaming, Caps::worksOffline}));
    EXPECT_EQ(
        all[5].capabilities, (Caps{Caps::hallucinatesOnSilence, Caps::acceptsVocabulary, Caps::decodesWhileRecording}));
}

TEST(EngineCatalog, AccessPricesAndModels)
{
    const auto& all = EngineCatalog::all();
    // The first five rows are the local and system ones. They have no access data, no price, no
    // recommended models, no model list and no cloud factory.
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(all[i].id);
        EXPECT_FALSE(all[i].access);
        EXPECT_EQ(all[i].pricePerMinute, 0.0);
        EXPECT_TRUE(all[i].recommendedModels.empty());
        EXPECT_FALSE(all[i].modelList);
        EXPECT_FALSE(all[i].makeCloud);
    }
    EXPECT_EQ(all[0].defaultModel, "openai_whisper-large-v3-v20240930_turbo_632MB");
    EXPECT_EQ(all[1].defaultModel, std::nullopt);
    EXPECT_EQ(all[2].defaultModel, std::nullopt);
    EXPECT_EQ(all[3].defaultModel, "openai_whisper-large-v3-v20240930_turbo");
    EXPECT_EQ(all[4].defaultModel, "openai_whisper-small");

    struct Cloud {
        const APIAccess& access;
        double price;
        Strings models;
        std::string defaultModel;
        std::optional<ModelListSpec> list;
    };
    // Only OpenAI and Groq can list their models. Each spec names the list URL, the "data" array,
    // the "id" field, and the words to include and exclude.
    const std::vector<Cloud> clouds = {
        {APIAccess::openAI(), 0.006, {"gpt-transcribe", "gpt-4o-mini-transcribe", "gpt-4o-transcribe", "whisper-1"},
            "gpt-transcribe",
            ModelListSpec{"https://api.openai.com/v1/models", "data", "id", {"transcribe", "whisper"}, {"diarize"}}},
        {APIAccess::groq(), 0.0007, {"whisper-large-v3-turbo", "whisper-large-v3"}, "whisper-large-v3-turbo",
            ModelListSpec{"https://api.groq.com/openai/v1/models", "data", "id", {"whisper"}, {}}},
        {APIAccess::deepgram(), 0.0077, {"nova-3"}, "nova-3", std::nullopt},
        {APIAccess::elevenLabs(), 0.0067, {"scribe_v2", "scribe_v1"}, "scribe_v2", std::nullopt},
    };
    for (std::size_t i = 0; i < clouds.size(); ++i) {
        const EngineInfo& row = all[5 + i];
        SCOPED_TRACE(row.id);
        EXPECT_EQ(row.access, clouds[i].access);
        EXPECT_EQ(row.pricePerMinute, clouds[i].price);
        EXPECT_EQ(row.recommendedModels, clouds[i].models);
        EXPECT_EQ(row.defaultModel, clouds[i].defaultModel);
        EXPECT_EQ(row.modelList, clouds[i].list);
        EXPECT_TRUE(row.makeCloud);
    }
    // The model-list URL is the same URL used to validate the key.
    EXPECT_EQ(all[5].modelList->url, APIAccess::openAI().validationURL);
    EXPECT_EQ(all[6].modelList->url, APIAccess::groq().validationURL);
}

TEST(EngineCatalog, LocalAndCloudKeepCatalogOrder)
{
    EXPECT_EQ(ids(EngineCatalog::local()),
        (Strings{"local.whisper.large-v3-turbo-632mb", "local.parakeet.v3", "apple.speech",
            "local.whisper.large-v3-turbo", "local.whisper.small"}));
    EXPECT_EQ(
        ids(EngineCatalog::cloud()), (Strings{"cloud.openai", "cloud.groq", "cloud.deepgram", "cloud.elevenlabs"}));
    auto local = EngineCatalog::local();
    // A stable sort by fallbackRank orders the local rows by rank: 0, 10, 12, 20, 30. Rows with
    // equal rank keep their catalog order.
    std::stable_sort(
        local.begin(), local.end(), [](const auto& a, const auto& b) { return a.fallbackRank < b.fallbackRank; });
    EXPECT_EQ(ids(local),
        (Strings{"local.parakeet.v3", "local.whisper.large-v3-turbo-632mb", "local.whisper.large-v3-turbo",
            "local.whisper.small", "apple.speech"}));
}

TEST(EngineCatalog, InfoComparesIdsExactly)
{
    ASSERT_NE(EngineCatalog::info("apple.speech"), nullptr);
    EXPECT_EQ(EngineCatalog::info("apple.speech"), &EngineCatalog::all()[2]);
    // The lookup is exact: a different letter case, an empty id or a trailing space all give
    // nullptr. A hit returns a pointer into `all()`.
    EXPECT_EQ(EngineCatalog::info("cloud.Openai"), nullptr);
    EXPECT_EQ(EngineCatalog::info(""), nullptr);
    EXPECT_EQ(EngineCatalog::info("cloud.openai "), nullptr);
    EXPECT_EQ(EngineCatalog::info("text"), nullptr);
}

TEST(EngineCatalog, HasAsksForEveryMember)
{
    const EngineInfo& deepgram = *EngineCatalog::info("cloud.deepgram");
    EXPECT_TRUE(deepgram.has(Caps{Caps::acceptsVocabulary}));
    // `has` needs every asked member to be present, so one missing bit makes it false. The empty
    // set is present in every row.
    EXPECT_FALSE(deepgram.has(Caps{Caps::acceptsVocabulary, Caps::worksOffline}));
    for (const auto& row : EngineCatalog::all())
        EXPECT_TRUE(row.has(Caps{})) << row.id;
}

TEST(EngineCapabilities, SetOperations)
{
    const Caps a{Caps::hallucinatesOnSilence, Caps::acceptsVocabulary};
    const Caps b{Caps::acceptsVocabulary, Caps::worksOffline};
    // a = 1+4 = 5 and b = 4+16 = 20. So the union is 21, the intersection is 4, the symmetric
    // difference is 1+16, and a minus b is 1.
    EXPECT_EQ(a.unionWith(b).rawValue, 1 + 4 + 16);
    EXPECT_EQ(a.intersection(b), Caps{Caps::acceptsVocabulary});
    EXPECT_EQ(a.symmetricDifference(b), (Caps{Caps::hallucinatesOnSilence, Caps::worksOffline}));
    EXPECT_EQ(a.subtracting(b), Caps{Caps::hallucinatesOnSilence});
    EXPECT_TRUE(Caps{Caps::acceptsVocabulary}.isSubset(a));
    EXPECT_TRUE(a.isSuperset(Caps{Caps::acceptsVocabulary}));
    EXPECT_FALSE(a.isDisjoint(b));
    EXPECT_TRUE(Caps{Caps::needsCompile}.isDisjoint(a));
    EXPECT_TRUE(Caps{}.isEmpty());
    // Inserting 8 and 32, then removing 8, leaves only 32.
    Caps c;
    c.insert(Caps::supportsStreaming);
    c.insert(Caps::decodesWhileRecording);
    c.remove(Caps::supportsStreaming);
    EXPECT_EQ(c.rawValue, 32);
    EXPECT_EQ(Caps::needsCompile.rawValue, 2);
    EXPECT_EQ(Caps::supportsStreaming.rawValue, 8);
}

TEST(EngineCatalog, LanguageSupportFollowsTheSpeechRulesOfTheModel)
{
    const Strings known = LanguageSet::known();
    // The answer depends on the model. For OpenAI, gpt-transcribe keeps ru+en as it is. whisper-1
    // cannot take several languages, so normalizing ru+en falls back to automatic.
    EXPECT_TRUE(EngineCatalog::languageSupport("cloud.openai", "gpt-transcribe").several);
    EXPECT_FALSE(EngineCatalog::languageSupport("cloud.openai", "whisper-1").several);
    EXPECT_EQ(EngineCatalog::languageSupport("cloud.openai", "whisper-1").normalized(LanguageSet::russianEnglish()),
        LanguageSet::automatic());
    EXPECT_EQ(
        EngineCatalog::languageSupport("cloud.openai", "gpt-transcribe").normalized(LanguageSet::russianEnglish()),
        LanguageSet::russianEnglish());
    for (const char* model : {"nova-3", "anything"})
        EXPECT_TRUE(EngineCatalog::languageSupport("cloud.deepgram", model).several);
    // For Parakeet the model is ignored, and the answer is the catalog row's own language support.
    EXPECT_EQ(
        EngineCatalog::languageSupport("local.parakeet.v3", "x"), EngineCatalog::info("local.parakeet.v3")->languages);
    // An unknown id, including a known id in a different letter case, gets the default: all known
    // codes, detection on, several off, several becomes automatic.
    EXPECT_EQ(EngineCatalog::languageSupport("vendor.unknown", "gpt-transcribe"),
        (LanguageSupport{known, true, false, Several::automatic}));
    EXPECT_EQ(EngineCatalog::languageSupport("cloud.OpenAI", "gpt-transcribe"),
        (LanguageSupport{known, true, false, Several::automatic}));
}

TEST(ModelListSpec, FilterKeepsIncludedWordsDropsExcludedAndSortsByCodePoint)
{
    const ModelListSpec openAI = *EngineCatalog::info("cloud.openai")->modelList;
    // The include and exclude words match regardless of case. "-diarize" drops one model, "tts-1"
    // has no include word, and the survivors are sorted by code point, so uppercase "GPT" comes
    // before "whisper".
    EXPECT_EQ(openAI.filter({"whisper-1", "gpt-4o-transcribe-diarize", "GPT-4o-Transcribe", "tts-1"}),
        (Strings{"GPT-4o-Transcribe", "whisper-1"}));
    const ModelListSpec open{"u", "data", "id", {}, {}};
    // With no include words every name is kept, duplicates included. Sorting by code point puts
    // "B" before "a".
    EXPECT_EQ(open.filter({"b", "a", "B", "a"}), (Strings{"B", "a", "a", "b"}));
    const ModelListSpec excludeOnly{"u", "data", "id", {}, {"tts"}};
    EXPECT_EQ(excludeOnly.filter({"TTS-1", "whisper"}), Strings{"whisper"});
}

TEST(EngineCatalog, CloudFactoriesBuildClientsWithoutSendingOrAskingForTheKey)
{
    int keyCalls = 0;
    KeyProvider key = [&keyCalls] {
        ++keyCalls;
        return std::optional<std::string>("k");
    };
    struct Expected {
        std::string id, display;
    };
    const std::vector<Expected> expected = {
        {"cloud.openai", "OpenAI · whisper-1"},
        {"cloud.groq", "Groq · whisper-1"},
        {"cloud.deepgram", "Deepgram · whisper-1"},
        {"cloud.elevenlabs", "ElevenLabs · whisper-1"},
    };
    for (const Expected& e : expected) {
        // Every factory takes the same model name, and it shows up in the display name as "Name ·
        // model".
        const auto engine = EngineCatalog::info(e.id)->makeCloud("whisper-1", key);
        ASSERT_TRUE(engine);
        EXPECT_EQ(engine->id(), e.id);
        EXPECT_EQ(engine->displayName(), e.display);
        EXPECT_FALSE(engine->isLocal());
    }
    // Building the four clients never calls the key provider, so the key is asked for only later.
    EXPECT_EQ(keyCalls, 0);

    const auto openAI = EngineCatalog::info("cloud.openai")->makeCloud("gpt-transcribe", key);
    const auto* client = dynamic_cast<const OpenAICompatibleSTT*>(openAI.get());
    ASSERT_NE(client, nullptr);
    // The OpenAI client limits its prompt to 800 characters and Groq's to 400. The OpenAI client
    // also uses the shared session from HTTP::session().
    EXPECT_EQ(client->promptLimitChars(), 800);
    EXPECT_EQ(client->access(), APIAccess::openAI());
    EXPECT_EQ(client->session(), HTTP::session());
    const auto groq = EngineCatalog::info("cloud.groq")->makeCloud("m", key);
    const auto* groqClient = dynamic_cast<const OpenAICompatibleSTT*>(groq.get());
    ASSERT_NE(groqClient, nullptr);
    EXPECT_EQ(groqClient->promptLimitChars(), 400);
    EXPECT_EQ(groqClient->access(), APIAccess::groq());
    const auto deepgram = EngineCatalog::info("cloud.deepgram")->makeCloud("nova-3", key);
    EXPECT_NE(dynamic_cast<const DeepgramSTT*>(deepgram.get()), nullptr);
    const auto eleven = EngineCatalog::info("cloud.elevenlabs")->makeCloud("scribe_v2", key);
    EXPECT_NE(dynamic_cast<const ElevenLabsSTT*>(eleven.get()), nullptr);
}

/*
 * Builds the speech-engine table and answers lookups on it. buildTable fills the rows through
 * localRow and cloudRow, and all() keeps the result in a function-local static, so the table is
 * built on first use and then only read. The filters return copies, while info returns pointers
 * into the table. Cloud rows carry a factory lambda that builds the client only when it is called,
 * taking the shared HTTP session at that moment. languageSupport merges a row's languages with the
 * per-model speech rules.
 */
#include "core/services/EngineCatalog.h"

#include "core/services/DeepgramSTT.h"
#include "core/services/ElevenLabsSTT.h"
#include "core/http/HTTP.h"
#include "core/services/ModelRules.h"
#include "core/services/OpenAICompatibleSTT.h"
#include "core/engine/EngineID.h"

namespace orvane::EngineCatalog {

namespace {

using Caps = EngineCapabilities;
using Several = LanguageSupport::SeveralBecomes;

// Every row built through this helper takes LanguageSet::known() with true as the second field;
// only whether several languages are accepted and what they become differ between rows.
LanguageSupport knownLanguages(bool several, Several becomes)
{
    return LanguageSupport{LanguageSet::known(), true, several, becomes};
}

EngineInfo localRow(std::string_view id, std::string name, std::string detail, std::string bestFor,
    std::string sizeText, EngineKind kind, Caps capabilities, LanguageSupport languages, std::int64_t rank,
    std::optional<std::string> defaultModel)
{
    EngineInfo row;
    row.id = std::string(id);
    row.name = std::move(name);
    row.detail = std::move(detail);
    row.bestFor = std::move(bestFor);
    row.sizeText = std::move(sizeText);
    row.kind = kind;
    row.capabilities = capabilities;
    row.languages = std::move(languages);
    row.fallbackRank = rank;
    row.defaultModel = std::move(defaultModel);
    return row;
}

// Every cloud row gets fallbackRank 100 and no detail or size text. The first listed model becomes
// the default, so `models` must not be empty, since front() on an empty vector is undefined.
EngineInfo cloudRow(std::string_view id, std::string name, std::string bestFor, Caps capabilities,
    LanguageSupport languages, const APIAccess& access, double price, std::vector<std::string> models,
    std::optional<ModelListSpec> modelList, EngineInfo::CloudFactory factory)
{
    EngineInfo row;
    row.id = std::string(id);
    row.name = std::move(name);
    row.bestFor = std::move(bestFor);
    row.kind = EngineKind::cloud;
    row.capabilities = capabilities;
    row.languages = std::move(languages);
    row.fallbackRank = 100;
    row.access = access;
    row.pricePerMinute = price;
    row.defaultModel = models.front();
    row.recommendedModels = std::move(models);
    row.modelList = std::move(modelList);
    row.makeCloud = std::move(factory);
    return row;
}

// The id is copied into a std::string because the lambda outlives the caller's view. Each call
// makes a new client with HTTP::session(); the prompt limit is 800 characters for OpenAI and 400
// for Groq.
EngineInfo::CloudFactory openAICompatible(std::string_view id, const APIAccess& access, int promptLimitChars)
{
    return [id = std::string(id), access, promptLimitChars](const std::string& model, KeyProvider key) {
        return std::unique_ptr<TranscriptionEngine>(std::make_unique<OpenAICompatibleSTT>(
            id, access, model, promptLimitChars, std::move(key), HTTP::session()));
    };
}

std::vector<EngineInfo> buildTable()
{
    // whisper ORs five traits; chunkedCloud is the same set without needsCompile and worksOffline.
    const Caps whisper{Caps::hallucinatesOnSilence, Caps::needsCompile, Caps::acceptsVocabulary, Caps::worksOffline,
        Caps::decodesWhileRecording};
    const Caps chunkedCloud{Caps::hallucinatesOnSilence, Caps::acceptsVocabulary, Caps::decodesWhileRecording};
    const std::string whisperDetail = "OpenAI Whisper · локальный движок Whisper";

    std::vector<EngineInfo> rows;
    // Catalog order is not preference: the fallbackRank values 10, 0, 30, 12 and 20 order a search
    // for a ready local alternative as Parakeet, compact turbo, full turbo, small, and the system
    // recogniser last.
    rows.push_back(localRow(EngineID::whisperTurboCompact, "Whisper large-v3 turbo", whisperDetail + " (сжатая версия)",
        "Лучше всего со смесью русского и английского", "~650 МБ", EngineKind::local, whisper,
        knownLanguages(false, Several::first), 10, "openai_whisper-large-v3-v20240930_turbo_632MB"));
    rows.push_back(localRow(EngineID::parakeetV3, "Parakeet v3", "NVIDIA · локальный речевой движок · на процессоре",
        "Самая быстрая; 25 языков, включая русский", "~480 МБ", EngineKind::local,
        Caps{Caps::needsCompile, Caps::worksOffline, Caps::decodesWhileRecording},
        LanguageSupport{{"ru", "en", "uk", "es", "de", "fr", "it", "pt", "pl"}, true, false, Several::automatic}, 0,
        std::nullopt));
    // Debian packages pocketsphinx's English model only; other languages
    // need a model of the user's own.
    rows.push_back(localRow(EngineID::appleSpeech, "Linux (встроенный)", "pocketsphinx, работает на устройстве",
        "Только английский: другие языки Debian не ставит", "~40 МБ, ставит Debian", EngineKind::system,
        Caps{Caps::acceptsVocabulary, Caps::supportsStreaming, Caps::worksOffline},
        LanguageSupport{LanguageSet::known(), false, false, Several::first}, 30, std::nullopt));
    rows.push_back(localRow(EngineID::whisperTurbo, "Whisper large-v3 turbo (полная)", whisperDetail,
        "Без сжатия: дольше скачивается и готовится", "~1,6 ГБ", EngineKind::local, whisper,
        knownLanguages(false, Several::first), 12, "openai_whisper-large-v3-v20240930_turbo"));
    rows.push_back(localRow(EngineID::whisperSmall, "Whisper small", "Лёгкая версия Whisper", "Если мало памяти",
        "~250 МБ", EngineKind::local, whisper, knownLanguages(false, Several::first), 20, "openai_whisper-small"));

    const APIAccess& openAI = APIAccess::openAI();
    const APIAccess& groq = APIAccess::groq();
    // Both model lists are read from the access's validationURL, dereferenced with *, so these
    // accesses must have one. For OpenAI, ids containing "transcribe" or "whisper" are kept and
    // any containing "diarize" are dropped.
    rows.push_back(cloudRow(EngineID::openAI, "OpenAI", "Точная, хорошо держит смесь ru+en", chunkedCloud,
        knownLanguages(false, Several::automatic), openAI, 0.006,
        {"gpt-transcribe", "gpt-4o-mini-transcribe", "gpt-4o-transcribe", "whisper-1"},
        ModelListSpec{*openAI.validationURL, "data", "id", {"transcribe", "whisper"}, {"diarize"}},
        openAICompatible(EngineID::openAI, openAI, 800)));
    rows.push_back(cloudRow(EngineID::groq, "Groq", "Очень быстрая и дешёвая", chunkedCloud,
        knownLanguages(false, Several::automatic), groq, 0.0007, {"whisper-large-v3-turbo", "whisper-large-v3"},
        ModelListSpec{*groq.validationURL, "data", "id", {"whisper"}, {}},
        openAICompatible(EngineID::groq, groq, 400)));
    // Deepgram is the only row that accepts several languages at once. Like ElevenLabs it has no
    // model list, so only its listed models are offered, and its client is built with the default
    // access of its own class.
    rows.push_back(cloudRow(EngineID::deepgram, "Deepgram", "Быстрая, поддерживает список терминов",
        Caps{Caps::acceptsVocabulary}, knownLanguages(true, Several::automatic), APIAccess::deepgram(), 0.0077,
        {"nova-3"}, std::nullopt, [](const std::string& model, KeyProvider key) {
            return std::unique_ptr<TranscriptionEngine>(
                std::make_unique<DeepgramSTT>(model, std::move(key), HTTP::session()));
        }));
    rows.push_back(cloudRow(EngineID::elevenLabs, "ElevenLabs", "Высокая точность на многих языках",
        Caps{Caps::decodesWhileRecording}, knownLanguages(false, Several::automatic), APIAccess::elevenLabs(), 0.0067,
        {"scribe_v2", "scribe_v1"}, std::nullopt, [](const std::string& model, KeyProvider key) {
            return std::unique_ptr<TranscriptionEngine>(
                std::make_unique<ElevenLabsSTT>(model, std::move(key), HTTP::session()));
        }));
    return rows;
}

} // namespace

const std::vector<EngineInfo>& all()
{
    // Function-local static: initialisation happens once even under concurrent first calls, and
    // the rows live until the program ends, so pointers from info() stay valid.
    static const std::vector<EngineInfo> table = buildTable();
    return table;
}

// Rows are copied; system rows count as not cloud, so they land here.
std::vector<EngineInfo> local()
{
    std::vector<EngineInfo> rows;
    for (const EngineInfo& row : all()) {
        if (!row.isCloud())
            rows.push_back(row);
    }
    return rows;
}

std::vector<EngineInfo> cloud()
{
    std::vector<EngineInfo> rows;
    for (const EngineInfo& row : all()) {
        if (row.isCloud())
            rows.push_back(row);
    }
    return rows;
}

// Linear scan with exact comparison; the first row with the id wins, and the pointer refers into
// the static table.
const EngineInfo* info(std::string_view id)
{
    for (const EngineInfo& row : all()) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

LanguageSupport languageSupport(std::string_view engineID, std::string_view model)
{
    // The rule can only widen: `several` becomes true when the row or the model's rule says so,
    // and a false rule never clears a row's true.
    const bool languageList = ModelRules::stt(engineID, model).languageList;
    if (const EngineInfo* row = info(engineID)) {
        LanguageSupport support = row->languages;
        support.several = support.several || languageList;
        return support;
    }
    return LanguageSupport{LanguageSet::known(), true, languageList, LanguageSupport::SeveralBecomes::automatic};
}

} // namespace orvane::EngineCatalog

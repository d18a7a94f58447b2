/*
 * Tests the engine registry and its three backend kinds against fakes rather than real models:
 * FakeAssets stands in for the system recognizer's locale checks, and FakeFiles for a local
 * model's file check, download, delete and engine factory. makeBackends must keep catalog order
 * and drop an engine whose operations callback returns nullopt. The other tests cover when a cloud
 * backend is ready, how the system backend weighs the languages of the general settings and of a
 * mode, that an older refresh loses to a newer one, and when a local backend checks its files
 * again.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/engine/EngineID.h"
#include "core/services/EngineCatalog.h"
#include "core/tests/support/SilentEngine.h"
#include "engines/registry/EngineRegistry.h"
#include "platform/fake/MemorySecretStore.h"

using namespace orvane;
using testing::ElementsAre;

namespace {

// Language models installed per locale; a locale missing from the map is unsupported.
struct FakeAssets {
    // Status per locale; a locale with no entry is answered as unsupported.
    std::map<std::string, SpeechAssetStatus> statuses;
    // Every locale the status callback was asked about, in order.
    std::vector<std::string> asked;

    // Locales are built as the first language code plus "_X", with "ru_RU" for an empty set; the
    // status callback records each locale and looks it up in statuses; the hint callback wraps the
    // locale in a fixed sentence; the factory makes a silent engine.
    AppleEngineBackend::Assets assets()
    {
        return {
            [](const LanguageSet& set) { return set.codes.empty() ? "ru_RU" : set.codes.front() + "_X"; },
            [this](const std::string& locale) {
                asked.push_back(locale);
                auto it = statuses.find(locale);
                return it == statuses.end() ? SpeechAssetStatus::unsupported : it->second;
            },
            [](const std::string& locale) { return "Поставь модель " + locale + "."; },
            [] { return std::make_shared<test::SilentEngine>("apple.speech"); },
        };
    }
};

// An on-device model whose files a test can put in place.
struct FakeFiles {
    // present stands for the model files on disk, checks counts file checks, and failDownload
    // makes a download throw after its progress report.
    bool present = false;
    int checks = 0;
    bool failDownload = false;

    // The download always reports 0.5 first, then throws a network error or marks the files
    // present; delete clears present; the engine factory tags its engine with id.
    LocalModelBackend::Operations operations(const std::string& id)
    {
        return {
            [this] {
                ++checks;
                return present;
            },
            [this](const EngineBackend::ProgressHandler& progress, std::stop_token) {
                progress({0.5, "половина"});
                if (failDownload)
                    throw OrvaneError::network("обрыв");
                present = true;
            },
            [this] { present = false; },
            [id] { return std::make_shared<test::SilentEngine>(id); },
        };
    }
};

// Builds settings with the system recognizer active and the given general languages; when
// modeLanguages is set, the first mode is copied, switched to the system recognizer with those
// languages and stored back, giving refresh a second language set to check.
AppSettings withLanguages(std::vector<std::string> general, std::optional<std::vector<std::string>> modeLanguages)
{
    AppSettings settings;
    settings.recognition.activeEngineID = std::string(EngineID::appleSpeech);
    settings.recognition.language = LanguageSet(std::move(general));
    if (modeLanguages) {
        Mode mode = settings.modes.list.front();
        mode.engineID = std::string(EngineID::appleSpeech);
        mode.language = LanguageSet(*modeLanguages);
        settings.modes.list.front() = mode;
    }
    return settings;
}

} // namespace

TEST(EngineRegistry, NineBackEndsInCatalogOrder)
{
    MemorySecretStore keyring;
    KeychainStore keys(keyring);
    FakeAssets assets;
    FakeFiles files;
    const auto backends = EngineRegistry::makeBackends(
        {&keys, assets.assets(), [&](const EngineInfo& row) { return std::optional(files.operations(row.id)); }});
    std::vector<std::string> ids;
    for (const auto& b : backends)
        ids.push_back(b->info().id);
    std::vector<std::string> catalog;
    for (const EngineInfo& row : EngineCatalog::all())
        catalog.push_back(row.id);
    EXPECT_EQ(ids, catalog);
    EXPECT_EQ(ids.size(), 9u);
    // Index 2 is the system recognizer's place in catalog order; before its first refresh it
    // reports unavailable with a checking text.
    EXPECT_EQ(backends[2]->availability(), EngineAvailability::unavailable("Проверяю…"))
        << "the system recogniser is being checked until its first refresh";
}

TEST(EngineRegistry, AnEngineWithoutModelOperationsGetsNoBackEnd)
{
    MemorySecretStore keyring;
    KeychainStore keys(keyring);
    const auto backends = EngineRegistry::makeBackends(
        {&keys, FakeAssets().assets(), [](const EngineInfo& row) -> std::optional<LocalModelBackend::Operations> {
             // Returning nullopt drops that one engine; every other row gets default-built
             // operations, which are enough to make a backend.
             if (row.id == EngineID::parakeetV3)
                 return std::nullopt;
             return LocalModelBackend::Operations{};
         }});
    for (const auto& b : backends)
        EXPECT_NE(b->info().id, EngineID::parakeetV3);
    EXPECT_EQ(backends.size(), 8u);
}

TEST(CloudEngineBackend, ReadyOnlyWithAStoredKeyWhichIsReadAtEachRequest)
{
    MemorySecretStore keyring;
    KeychainStore keys(keyring);
    CloudEngineBackend backend(*EngineCatalog::info(EngineID::openAI), keys);
    // availability reads the key store each time: storing or removing the key flips it between
    // needsKey and ready without a refresh.
    EXPECT_EQ(backend.availability(), EngineAvailability::needsKey());
    ASSERT_TRUE(keys.set("sk-test", backend.info().access->keyAccount));
    EXPECT_EQ(backend.availability(), EngineAvailability::ready());
    EXPECT_NE(backend.makeEngine(AppSettings()), nullptr);
    keys.remove(backend.info().access->keyAccount);
    EXPECT_EQ(backend.availability(), EngineAvailability::needsKey());
    EXPECT_NE(backend.makeEngine(AppSettings()), nullptr) << "an engine is made with or without a key";

    EngineInfo noAccess = *EngineCatalog::info(EngineID::openAI);
    // A row with no access description is unavailable and makes no engine, yet deleteModel still
    // does not throw.
    noAccess.access.reset();
    CloudEngineBackend bare(noAccess, keys);
    EXPECT_EQ(bare.availability(), EngineAvailability::unavailable("Нет описания доступа"));
    EXPECT_EQ(bare.makeEngine(AppSettings()), nullptr);
    EXPECT_NO_THROW(bare.deleteModel());
}

TEST(AppleEngineBackend, RefreshChecksEveryLanguageSetInUse)
{
    // A missing model leaves nothing to hear that language with: unavailable, with the install hint.
    const auto missing = EngineAvailability::unavailable("Поставь модель ru_X.");
    struct Case {
        const char* name;
        std::vector<std::string> general;
        std::optional<std::vector<std::string>> mode;
        std::map<std::string, SpeechAssetStatus> statuses;
        EngineAvailability expected;
    };
    using S = SpeechAssetStatus;
    // Each set becomes one locale from its first code, so {"ru", "en"} is checked as ru_X only; an
    // unsupported set wins over another set's missing model, as the fourth case shows.
    const Case cases[] = {
        {"all installed", {"ru", "en"}, std::nullopt, {{"ru_X", S::installed}}, EngineAvailability::ready()},
        {"one supported", {"ru", "en"}, std::vector<std::string>{"en"},
            {{"ru_X", S::supported}, {"en_X", S::installed}}, missing},
        {"downloading counts as missing", {"ru"}, std::nullopt, {{"ru_X", S::downloading}}, missing},
        {"unsupported names its set", {"ru", "en"}, std::vector<std::string>{"uk"}, {{"ru_X", S::supported}},
            EngineAvailability::unavailable("Язык «Украинский» не поддерживается")},
        {"automatic is checked as Russian", {}, std::nullopt, {{"ru_X", S::installed}}, EngineAvailability::ready()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAssets assets;
        assets.statuses = c.statuses;
        AppleEngineBackend backend(*EngineCatalog::info(EngineID::appleSpeech), assets.assets());
        backend.refresh(withLanguages(c.general, c.mode), std::stop_token{});
        EXPECT_EQ(backend.availability(), c.expected);
    }
}

TEST(AppleEngineBackend, AnOlderRefreshNeverOverwritesANewerOne)
{
    FakeAssets assets;
    assets.statuses = {{"ru_X", SpeechAssetStatus::installed}};
    auto inner = assets.assets();
    // Set once the backend exists, before the outer refresh whose nested call needs it.
    AppleEngineBackend* self = nullptr;
    bool nested = false;
    // The first refresh is still reading when a second one starts and ends:
    // the first one's answer is older and must be dropped.
    auto slowStatus = inner.status;
    // On its first call the status check switches the fake to supported and runs a complete second
    // refresh inside the first, then returns installed to the first; if the first refresh stored
    // its stale answer last, the backend would read ready.
    inner.status = [&](const std::string& locale) {
        if (!nested) {
            nested = true;
            assets.statuses["ru_X"] = SpeechAssetStatus::supported;
            self->refresh(withLanguages({"ru"}, std::nullopt), std::stop_token{});
            return SpeechAssetStatus::installed; // what the older check saw
        }
        return slowStatus(locale);
    };
    AppleEngineBackend backend(*EngineCatalog::info(EngineID::appleSpeech), inner);
    self = &backend;
    backend.refresh(withLanguages({"ru"}, std::nullopt), std::stop_token{});
    // The newer refresh saw supported, so the result is unavailable rather than ready.
    EXPECT_EQ(backend.availability().kind(), EngineAvailability::Case::unavailable);
}

TEST(LocalModelBackend, TheFileTestIsRememberedUntilItCanHaveChanged)
{
    FakeFiles files;
    LocalModelBackend backend(*EngineCatalog::info(EngineID::parakeetV3), files.operations("p"));
    EXPECT_EQ(backend.availability(), EngineAvailability::notDownloaded());
    EXPECT_EQ(backend.availability(), EngineAvailability::notDownloaded());
    // Two availability calls cost one file check: the answer is remembered.
    EXPECT_EQ(files.checks, 1);

    std::vector<DownloadProgress> seen;
    files.failDownload = true;
    // The failed download still reports its half-way progress before it throws.
    EXPECT_THROW(
        backend.download(AppSettings(), [&](const DownloadProgress& p) { seen.push_back(p); }, {}), OrvaneError);
    EXPECT_EQ(backend.availability(), EngineAvailability::notDownloaded());
    EXPECT_EQ(files.checks, 1) << "a failed download leaves the remembered answer";

    files.failDownload = false;
    backend.download(AppSettings(), [&](const DownloadProgress& p) { seen.push_back(p); }, {});
    EXPECT_EQ(backend.availability(), EngineAvailability::ready());
    // A successful download checks the files again, so checks goes from 1 to 2.
    EXPECT_EQ(files.checks, 2);
    EXPECT_EQ(seen.back(), (DownloadProgress{0.5, "половина"}));

    backend.deleteModel();
    EXPECT_EQ(backend.availability(), EngineAvailability::notDownloaded());
    files.present = true;
    // refresh keeps the remembered answer even though present changed behind it; only invalidate
    // makes the next availability call look at the files again.
    backend.refresh(AppSettings(), {});
    EXPECT_EQ(backend.availability(), EngineAvailability::notDownloaded()) << "refresh does not look at the files";
    backend.invalidate();
    EXPECT_EQ(backend.availability(), EngineAvailability::ready());
    EXPECT_NE(backend.makeEngine(AppSettings()), nullptr);
}

#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "app/settings/models/LocalModelRow.h"
#include "app/settings/models/ModelsPageModel.h"
#include "app/tests/settings/models/ModelsFixture.h"
#include "app/tests/settings/models/StubBackend.h"
#include "core/common/Scheduler.h"
#include "kit/tests/support/QuickTestWindow.h"

namespace orvane::settings {
namespace {

const QUrl pageURL("qrc:/qt/qml/OrvaneModelsPage/ModelsPage.qml");

class ModelsPageViewTest : public ::testing::Test, protected test::ModelsFixture {
protected:
    std::unique_ptr<ModelsPageModel> makePage()
    {
        return std::make_unique<ModelsPageModel>(ModelsPageModel::Services{settings, models, *lists, keys, ui,
            std::make_unique<test::HeldValidator>(), [this] { return scheduler.clock().uptime(); }});
    }
    static QVariantMap viewModel(QObject* model) { return {{"viewModel", QVariant::fromValue(model)}}; }

    ManualScheduler scheduler;
    ManualWork work;
    SettingsStore settings{defaults, scheduler};
    std::shared_ptr<test::StubBackend> compact
        = std::make_shared<test::StubBackend>(EngineID::whisperTurboCompact, EngineAvailability::ready());
    std::shared_ptr<test::StubBackend> parakeet = std::make_shared<test::StubBackend>(EngineID::parakeetV3);
    std::shared_ptr<test::StubBackend> system = std::make_shared<test::StubBackend>(
        EngineID::appleSpeech, EngineAvailability::readyWithNote("Языковые файлы не установлены"));
    std::shared_ptr<test::StubBackend> small = std::make_shared<test::StubBackend>(EngineID::whisperSmall);
    ModelManager models{{compact, parakeet, system, small}, scheduler, work};
};

TEST_F(ModelsPageViewTest, TheSpeechTabListsEnginesAndOpensACloudRowOntoItsKey)
{
    ASSERT_TRUE(keys.set("dg-key", "deepgram"));
    auto page = makePage();
    test::QuickTestWindow window(pageURL, viewModel(page.get()), QSize(760, 1100));
    ASSERT_TRUE(window.loaded());
    EXPECT_TRUE(window.shows("models.speech.local.parakeet.v3.download"));
    EXPECT_FALSE(window.shows("models.speech.apple.speech.trash"));
    EXPECT_TRUE(window.shows("models.speech.local.whisper.large-v3-turbo-632mb.trash"));
    EXPECT_FALSE(window.shows("models.speech.cloud.deepgram.addKey"));
    EXPECT_TRUE(window.shows("models.decodeInCloud"));
    window.screenshot("models-speech-tab");

    window.click("models.speech.cloud.groq.addKey");
    window.settle();
    ASSERT_TRUE(window.shows("models.key.cloud.groq.field"));
    window.type("models.key.cloud.groq.field", "gsk-typed");
    window.click("models.key.cloud.groq.save");
    window.settle();
    EXPECT_EQ(keys.get("groq"), "gsk-typed");
    EXPECT_FALSE(window.shows("models.speech.cloud.groq.addKey"));
    window.click("models.advanced");
    window.settle();
    EXPECT_TRUE(window.shows("models.useVAD"));
    window.click("models.decodeWhileRecording.switch");
    window.settle();
    EXPECT_FALSE(settings.settings().recognition.decodeWhileRecording);
    EXPECT_FALSE(window.shows("models.decodeInCloud"));
    window.screenshot("models-speech-tab-open-row");
}

// A long reason why an engine cannot run is read whole, even in the page's
// width at the smallest window: its status wraps instead of being cut.
TEST_F(ModelsPageViewTest, ALongStatusIsShownWholeAtTheSmallestWindow)
{
    system->availability_ = EngineAvailability::unavailable(
        "Встроенный движок Linux понимает только английский — для этого языка скачай Whisper или Parakeet.");
    auto page = makePage();
    test::QuickTestWindow window(pageURL, viewModel(page.get()), QSize(760 - 220, 1100));
    ASSERT_TRUE(window.loaded());
    QQuickItem* status = window.item("models.speech.apple.speech.status");
    ASSERT_NE(status, nullptr);
    int texts = 0;
    for (QQuickItem* child : status->findChildren<QQuickItem*>()) {
        if (!child->property("truncated").isValid() || child->property("text").toString().isEmpty())
            continue;
        ++texts;
        EXPECT_TRUE(child->property("text").toString().endsWith("Parakeet."));
        EXPECT_FALSE(child->property("truncated").toBool()) << "the reason is cut";
    }
    EXPECT_EQ(texts, 1);
    // The fallback picker, whose title says the engine does not fit, stays
    // on the page too.
    QQuickItem* fallback = window.item("models.fallbackEngine");
    ASSERT_NE(fallback, nullptr);
    EXPECT_TRUE(fallback->property("text").toString().endsWith("не подходит"))
        << fallback->property("text").toString().toStdString();
    EXPECT_LE(fallback->mapToScene(QPointF(fallback->width(), 0)).x(), 760 - 220);
    window.screenshot("models-speech-tab-long-status");
}

// The visible items under `item` whose objectName starts with `prefix` and ends with `suffix`.
std::vector<QQuickItem*> namedItems(QQuickItem* item, const QString& prefix, const QString& suffix)
{
    std::vector<QQuickItem*> found;
    if (!item || !item->isVisible())
        return found;
    if (item->objectName().startsWith(prefix) && item->objectName().endsWith(suffix))
        found.push_back(item);
    for (QQuickItem* child : item->childItems())
        for (QQuickItem* named : namedItems(child, prefix, suffix))
            found.push_back(named);
    return found;
}

// The text of a status (its one label with text).
QQuickItem* statusText(QQuickItem* status)
{
    for (QQuickItem* child : status->findChildren<QQuickItem*>())
        if (child->property("truncated").isValid() && !child->property("text").toString().isEmpty())
            return child;
    return nullptr;
}

// Every row's status, on both tabs, at the smallest window's page (the
// window less its 220 px sidebar) and at the usual one: inside its row's
// header line, drawn whole; a status that fits its 260 px on one line keeps
// to one line. The built-in language model's reason ran past the card.
TEST_F(ModelsPageViewTest, EveryStatusLiesWholeInsideItsRowOnBothTabs)
{
    system->availability_ = EngineAvailability::unavailable(
        "Встроенный движок Linux понимает только английский — для этого языка скачай Whisper или Parakeet.");
    struct Case {
        QSize window;
        QString tab;
    };
    const std::vector<Case> cases{{QSize(760, 540), "speech"}, {QSize(760, 540), "text"}, {QSize(900, 640), "speech"},
        {QSize(900, 640), "text"}};
    for (const Case& c : cases) {
        const std::string name = c.tab.toStdString() + "-" + std::to_string(c.window.width());
        SCOPED_TRACE(name);
        auto page = makePage();
        page->setTab(c.tab);
        test::QuickTestWindow window(pageURL, viewModel(page.get()), c.window - QSize(220, 0));
        ASSERT_TRUE(window.loaded());
        settleFetches();
        window.settle();
        const QString prefix = "models." + c.tab + ".";
        const std::vector<QQuickItem*> statuses = namedItems(window.root(), prefix, ".status");
        EXPECT_GE(statuses.size(), c.tab == "speech" ? 8u : 5u);
        bool wrapped = false;
        for (QQuickItem* status : statuses) {
            const QString row = status->objectName().chopped(QStringLiteral(".status").size());
            QQuickItem* text = statusText(status);
            ASSERT_NE(text, nullptr) << row.toStdString();
            const std::string says = row.toStdString() + ": " + text->property("text").toString().toStdString();
            EXPECT_TRUE(test::liesInside(status, window.item(row + ".header"))) << says;
            EXPECT_TRUE(test::liesInside(text, status)) << says;
            EXPECT_FALSE(text->property("truncated").toBool()) << says;
            EXPECT_LE(text->property("contentHeight").toReal(), text->height() + 1) << says;
            const int lines = text->property("lineCount").toInt();
            if (text->implicitWidth() <= 260) {
                EXPECT_EQ(lines, 1) << says;
            }
            wrapped = wrapped || lines > 1;
        }
        EXPECT_TRUE(wrapped) << "a long reason is among the statuses";
        window.screenshot("models-statuses-" + name);
    }
}

TEST_F(ModelsPageViewTest, ADownloadStartedOnTheTabShowsItsCompactBar)
{
    small->reports = {{0.3, "57 из 190 МБ"}};
    auto page = makePage();
    test::QuickTestWindow window(pageURL, viewModel(page.get()), QSize(760, 1100));
    ASSERT_TRUE(window.loaded());
    EXPECT_EQ(work.waiting(), 1u) << "the statuses are asked again when the page shows";
    work.runAll();
    scheduler.runPending();
    window.click("models.speech.local.whisper.small.download");
    ASSERT_EQ(work.waiting(), 1u) << "the download started";
    test::WorkRunner runner(work, *small);
    ASSERT_TRUE(small->waitUntilReported());
    scheduler.runPending();
    window.settle();
    ASSERT_TRUE(window.shows("models.speech.local.whisper.small.setupBar"));
    window.screenshot("models-speech-tab-downloading");
    small->release();
}

TEST_F(ModelsPageViewTest, TheTextTabShowsProvidersAndProbesLocalServers)
{
    ASSERT_TRUE(keys.set("sk-ant", "anthropic"));
    storeLists(R"({"openai": ["gpt-6-luna", "gpt-5-mini", "gpt-5", "gpt-4.1", "gpt-4o"]})");
    ui.openModelRow.set("text-openai");
    auto page = makePage();
    page->setTab("text");
    test::QuickTestWindow window(pageURL, viewModel(page.get()), QSize(760, 900));
    ASSERT_TRUE(window.loaded());
    EXPECT_EQ(lists->loading(), (std::set<std::string>{"lmstudio", "ollama"})) << "probed when the tab shows";
    settleFetches();
    window.settle();
    EXPECT_TRUE(window.shows("models.key.openai.field"));
    EXPECT_EQ(window.item("models.text.openai.models")->property("text").toString(),
        "Модели: gpt-6-luna, gpt-6.1-sol, gpt-5-mini, gpt-5 и ещё 2");
    EXPECT_FALSE(window.shows("models.text.anthropic.addKey"));
    EXPECT_TRUE(window.shows("models.text.groq.addKey"));
    window.screenshot("models-text-tab");

    window.click("models.aiMenu");
    window.settle();
    window.click("models.aiMenu.item.1.1");
    window.settle();
    EXPECT_EQ(settings.settings().ai.providerID, "openai");
    EXPECT_EQ(settings.settings().ai.model, "gpt-6.1-sol");
}

// A screen reader's Press does on the page what a click does: removing a
// model, a service row's head, the refresh of a service's models and its
// key's removal, "Дополнительно", the tabs.
TEST_F(ModelsPageViewTest, AScreenReaderPressesWhatAHandClicks)
{
    ASSERT_TRUE(keys.set("gsk-stored", "groq"));
    ASSERT_TRUE(keys.set("sk-stored", "openai"));
    auto page = makePage();
    test::QuickTestWindow window(pageURL, viewModel(page.get()), QSize(760, 1100));
    ASSERT_TRUE(window.loaded());

    EXPECT_TRUE(window.press("models.speech.local.whisper.large-v3-turbo-632mb.trash"));
    EXPECT_EQ(compact->deletes, 1);

    ASSERT_TRUE(window.press("models.speech.cloud.groq.header"));
    EXPECT_EQ(ui.openModelRow(), "speech-cloud.groq");
    ASSERT_TRUE(window.shows("models.picker.cloud.groq.refresh")) << "the row did not open";
    window.screenshot("models-speech-row-pressed-open");
    EXPECT_TRUE(window.press("models.picker.cloud.groq.refresh"));
    EXPECT_TRUE(lists->loading().contains("cloud.groq")) << "the service's models were not asked for";
    settleFetches();
    EXPECT_TRUE(window.press("models.key.cloud.groq.remove"));
    EXPECT_EQ(keys.get("groq"), std::nullopt);

    ASSERT_TRUE(window.press("models.advanced"));
    EXPECT_TRUE(window.shows("models.useVAD")) << "Дополнительно did not open";

    ASSERT_TRUE(window.press("models.tab.text"));
    EXPECT_EQ(page->tab(), "text");
    settleFetches();
    window.settle();
    ASSERT_TRUE(window.press("models.text.openai.header"));
    EXPECT_EQ(ui.openModelRow(), "text-openai");
    EXPECT_TRUE(window.press("models.text.openai.refresh"));
    EXPECT_TRUE(lists->loading().contains("openai")) << "the service's models were not asked for";
    settleFetches();
    ASSERT_TRUE(window.press("models.tab.speech"));
    EXPECT_EQ(page->tab(), "speech");
}

// Probing the local servers changes the page model at once; done inside the
// change that shows the tab, it re-entered the binding showing it.
TEST_F(ModelsPageViewTest, ShowingTheTextTabProbesWithoutABindingLoop)
{
    auto page = makePage();
    test::QuickTestWindow window(pageURL, viewModel(page.get()), QSize(760, 900));
    ASSERT_TRUE(window.loaded());
    const test::LoggedMessages logged;
    page->setTab("text");
    window.settle();
    EXPECT_EQ(lists->loading(), (std::set<std::string>{"lmstudio", "ollama"}));
    EXPECT_EQ(logged.matching("Binding loop"), "");
}

// The row the onboarding reuses, on its own.
TEST_F(ModelsPageViewTest, TheLocalModelRowDrawsEveryState)
{
    const auto hostFile = folder / "RowsHost.qml";
    std::ofstream(hostFile) << R"(import QtQuick
import QtQuick.Layouts
import OrvaneModelsPage
ColumnLayout {
    required property var rows
    width: 640
    spacing: 14
    Repeater {
        model: rows
        LocalModelRow {
            required property var modelData
            required property int index
            objectName: "row." + index
            row: modelData
            Layout.fillWidth: true
            Layout.margins: 10
        }
    }
}
)";
    small->reports = {{0.4, std::nullopt}};
    std::vector<std::unique_ptr<LocalModelRowModel>> rows;
    QList<QObject*> list;
    for (const auto& backend : {compact, parakeet, system, small}) {
        rows.push_back(std::make_unique<LocalModelRowModel>(
            settings, models, backend->info(), [this] { return scheduler.clock().uptime(); }));
        list.append(rows.back().get());
    }
    test::QuickTestWindow window(QUrl::fromLocalFile(QString::fromStdString(hostFile.string())),
        {{"rows", QVariant::fromValue(list)}}, QSize(660, 420));
    ASSERT_TRUE(window.loaded());
    EXPECT_TRUE(window.shows("row.1.button.download"));
    EXPECT_FALSE(window.shows("row.0.button.activate")) << "the active engine";
    EXPECT_TRUE(window.shows("row.2.button.activate"));

    window.click("row.3.button.download");
    ASSERT_EQ(work.waiting(), 1u) << "the download started";
    {
        test::WorkRunner runner(work, *small);
        ASSERT_TRUE(small->waitUntilReported());
        scheduler.runPending();
        window.settle();
        EXPECT_TRUE(window.shows("row.3.bar"));
        window.screenshot("models-local-model-rows");
        small->release();
    }
    scheduler.runPending(); // the download ends; the preparation begins and is held
    window.settle();
    EXPECT_TRUE(window.shows("row.3.bar"));
    window.screenshot("models-local-model-rows-preparing");
}

} // namespace
} // namespace orvane::settings

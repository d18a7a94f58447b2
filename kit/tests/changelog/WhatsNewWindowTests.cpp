/*
 * Tests WhatsNewWindow against a parsed changelog and a WhatsNewTracker backed by a fresh
 * DefaultsStore, all under an offscreen QApplication. Each test installs a present callback to
 * count or show the dialog, then reads the visible texts through labelTexts. Further tests render
 * single changelog items through WhatsNewView::renderMarkdown to check that only inline markup
 * formats and that oversized input falls back to plain text. The last test checks the shipped
 * ResourceBundle changelogs.
 */
#include "kit/changelog/ResourceBundle.h"
#include "kit/changelog/WhatsNewView.h"
#include "kit/changelog/WhatsNewWindow.h"

#include "core/changelog/ChangelogCheck.h"
#include "core/changelog/Version.h"
#include "core/changelog/WhatsNew.h"
#include "core/common/DefaultsStore.h"
#include "core/common/SystemLocale.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace orvane {
namespace {

void ensureApplication()
{
    // The offscreen platform is chosen only when none is set, so the tests run without a display;
    // it must be set before the QApplication is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The statics build one QApplication for the whole process on the first call; argc and argv
    // must outlive it because QApplication keeps a reference to argc.
    static int argc = 1;
    static char name[] = "orvane_kit_changelog_tests";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
}

QStringList labelTexts(const QWidget* window)
{
    QStringList out;
    // A rich-text label goes through QTextDocument so that its markup is stripped, which turns
    // "<b>новое</b>" into "новое". A plain label is compared exactly as written, so its angle
    // brackets stay.
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        QTextDocument plain;
        plain.setHtml(label->text());
        out << (label->textFormat() == Qt::RichText ? plain.toPlainText() : label->text());
    }
    return out;
}

int visibleDialogs()
{
    int count = 0;
    // Counts only visible top-level dialogs, which lets a test prove that replaced windows are
    // gone.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog*>(widget) && widget->isVisible())
            ++count;
    }
    return count;
}

class WhatsNewWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }

    DefaultsStore defaults;
    // gtest builds a new fixture for each test, so every test starts with an empty store and no
    // version seen.
    WhatsNewTracker tracker{defaults, std::string(WhatsNewTracker::applicationKey)};
    // The text has an unreleased section, release 1.4 with a date and inline markup, then 1.3.1,
    // 1.3 and 1.2.
    const std::optional<Changelog> changelog = Changelog::parse(
        "## [Не выпущено]\n- скоро\n## [1.4] - 2025-04-01\n### Добавлено\n- **новое** и `код`\n## [1.3.1]\n- a\n"
        "## [1.3]\n- b\n## [1.2]\n- c",
        false);
};

TEST_F(WhatsNewWindowTest, UpdateFromOneTwoToOneFourListsTheNewReleases)
{
    // The application name from CFBundleName feeds the heading "Что нового в Orvane".
    WhatsNewWindow whatsNew(nlohmann::json{{"CFBundleShortVersionString", "1.4"}, {"CFBundleName", "Orvane"}});
    int presented = 0;
    whatsNew.setPresent([&](QDialog* window) {
        ++presented;
        window->show();
    });
    // With 1.2 already seen and 1.4 current, the window lists 1.4, 1.3.1 and 1.3. Release 1.2 and
    // the unreleased section ("Версия —") stay out, and the tracker then records 1.4.
    tracker.markSeen("1.2");
    whatsNew.showIfUpdated(changelog, tracker);

    ASSERT_EQ(presented, 1);
    ASSERT_TRUE(whatsNew.window());
    EXPECT_EQ(whatsNew.window()->windowTitle(), QStringLiteral("Что нового"));
    const QStringList texts = labelTexts(whatsNew.window());
    EXPECT_TRUE(texts.contains(QStringLiteral("Что нового в Orvane"))) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Версия 1.4")));
    EXPECT_TRUE(texts.contains(QStringLiteral("2025-04-01")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Версия 1.3.1")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Версия 1.3")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Версия 1.2")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Версия —")));
    // The item "**новое** и `код`" appears as plain text once its bold and code markup are
    // stripped.
    EXPECT_TRUE(texts.contains(QStringLiteral("новое и код")));
    EXPECT_EQ(tracker.lastSeenVersion(), "1.4");
}

// Saves what the user would see beside the test binary ("artefacts/"), to be
// looked at; the window opens at its content size.
TEST_F(WhatsNewWindowTest, ScreenshotsOfTheWindow)
{
    // The images are saved beside the test binary; the folder is created if it does not exist.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/artefacts");
    ASSERT_TRUE(QDir().mkpath(folder));
    WhatsNewWindow whatsNew(nlohmann::json{{"CFBundleShortVersionString", "1.4"}, {"CFBundleName", "Orvane"}});
    whatsNew.setPresent([](QDialog* window) { window->show(); });

    whatsNew.showHistory(Changelog::bundled(ResourceBundle()));
    QApplication::processEvents();
    const QPixmap history = whatsNew.window()->grab();
    // The window opens at its content size, which is 460×420 for the history view.
    EXPECT_EQ(history.size(), QSize(460, 420));
    EXPECT_TRUE(history.save(folder + QStringLiteral("/whats-new-history.png")));

    tracker.markSeen("1.2");
    whatsNew.showIfUpdated(changelog, tracker);
    QApplication::processEvents();
    EXPECT_TRUE(whatsNew.window()->grab().save(folder + QStringLiteral("/whats-new-update.png")));

    // A missing changelog still opens a window, which shows the empty state.
    whatsNew.showHistory(std::nullopt);
    QApplication::processEvents();
    EXPECT_TRUE(whatsNew.window()->grab().save(folder + QStringLiteral("/whats-new-empty.png")));
}

TEST_F(WhatsNewWindowTest, NothingToShowOpensNoWindow)
{
    WhatsNewWindow whatsNew(nlohmann::json{{"CFBundleShortVersionString", "1.4"}});
    int presented = 0;
    whatsNew.setPresent([&](QDialog*) { ++presented; });

    // On a first launch the current version is recorded without showing anything, so the next
    // showIfUpdated finds nothing newer. A missing changelog never presents a window either.
    whatsNew.rememberIfFresh(tracker); // first launch ever
    whatsNew.showIfUpdated(changelog, tracker);
    whatsNew.showIfUpdated(std::nullopt, tracker);
    EXPECT_EQ(presented, 0);
    EXPECT_EQ(whatsNew.window(), nullptr);
    EXPECT_EQ(tracker.lastSeenVersion(), "1.4");

    // Info without a version reads as "0"; once "0" has been seen, nothing is newer and nothing is
    // presented.
    WhatsNewWindow unversioned(nlohmann::json::object());
    unversioned.setPresent([&](QDialog*) { ++presented; });
    EXPECT_EQ(unversioned.currentVersion(), "0");
    tracker.markSeen("0");
    unversioned.showIfUpdated(changelog, tracker);
    EXPECT_EQ(presented, 0);
}

TEST_F(WhatsNewWindowTest, HistoryWithoutReleasesSaysSo)
{
    WhatsNewWindow whatsNew(nlohmann::json{{"CFBundleShortVersionString", "1.4"}});
    whatsNew.setPresent([](QDialog* window) { window->show(); });
    // A changelog with only an unreleased section has no releases, so the history shows the empty
    // message. Without CFBundleName, the heading is the title alone.
    whatsNew.showHistory(Changelog::parse("## Unreleased\n- u", false));
    ASSERT_TRUE(whatsNew.window());
    EXPECT_EQ(whatsNew.window()->windowTitle(), QStringLiteral("История изменений"));
    const QStringList texts = labelTexts(whatsNew.window());
    EXPECT_TRUE(texts.contains(QStringLiteral("История изменений"))) << "no application name: the title alone";
    EXPECT_TRUE(texts.contains(QStringLiteral("Здесь пока ничего нет.")));

    whatsNew.showHistory(std::nullopt);
    EXPECT_TRUE(labelTexts(whatsNew.window()).contains(QStringLiteral("Здесь пока ничего нет.")));
}

TEST_F(WhatsNewWindowTest, OneWindowHoweverOftenAskedFor)
{
    WhatsNewWindow whatsNew(nlohmann::json{{"CFBundleShortVersionString", "1.4"}});
    whatsNew.showHistory(changelog);
    // The QPointer becomes null once the first dialog is destroyed.
    QPointer<QDialog> first = whatsNew.window();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    whatsNew.showHistory(changelog);
    // An empty release list with an explicit title replaces the window once more.
    whatsNew.show({}, "Третье");
    QApplication::processEvents();
    // The replaced dialog is destroyed through deferred deletion, so posted DeferredDelete events
    // are flushed before the QPointer is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "a replaced window is released";
    EXPECT_EQ(visibleDialogs(), 1);
    EXPECT_EQ(whatsNew.window()->windowTitle(), QStringLiteral("Третье"));
    EXPECT_TRUE(whatsNew.window()->isVisible());
}

TEST_F(WhatsNewWindowTest, GotItClosesTheWindowWhichStaysUntilTheNextShow)
{
    WhatsNewWindow whatsNew(nlohmann::json{{"CFBundleShortVersionString", "1.4"}});
    whatsNew.showHistory(changelog);
    QDialog* window = whatsNew.window();
    // findChild takes the first push button, which must be the default "Понятно" button.
    auto* gotIt = window->findChild<QPushButton*>();
    ASSERT_TRUE(gotIt);
    EXPECT_EQ(gotIt->text(), QStringLiteral("Понятно"));
    EXPECT_TRUE(gotIt->isDefault());
    gotIt->click();
    // Clicking hides the dialog but keeps the object, so window() still returns the same pointer.
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(whatsNew.window(), window);
    EXPECT_EQ(WhatsNewWindow::menuTitle(), QStringLiteral("Что нового…"));
}

TEST_F(WhatsNewWindowTest, InlineMarkdownOnly)
{
    // Each case gives the raw item, the plain text expected after rendering, and whether any
    // fragment should come out bold.
    struct Case {
        const char* item;
        const char* plain;
        bool bold;
    };
    // Only inline bold, code and links format. Headings, quotes, lists, rules, fences, indented
    // code, HTML tags and unbalanced bold all stay literal.
    const Case cases[] = {
        {"**новое** слово", "новое слово", true},
        {"unbalanced **bold", "unbalanced **bold", false},
        {"# not a heading", "# not a heading", false},
        {"> not a quote", "> not a quote", false},
        {"1. not a list", "1. not a list", false},
        {"- not a list", "- not a list", false},
        {"***", "***", false},
        {"```fence", "```fence", false},
        {"    indented", "    indented", false},
        {"a <b>tag</b>", "a <b>tag</b>", false},
        {"[link](https://example.org) `code`", "link code", false},
    };
    ensureApplication();
    for (const auto& c : cases) {
        QTextDocument document;
        WhatsNewView::renderMarkdown(document, QString::fromUtf8(c.item));
        EXPECT_EQ(document.toPlainText().toStdString(), c.plain) << c.item;
        // One block with heading level 0 proves that no block structure was created.
        EXPECT_EQ(document.blockCount(), 1) << c.item;
        EXPECT_EQ(document.firstBlock().blockFormat().headingLevel(), 0) << c.item;
        bool bold = false;
        for (auto it = document.firstBlock().begin(); !it.atEnd(); ++it)
            bold = bold || it.fragment().charFormat().fontWeight() >= QFont::Bold;
        EXPECT_EQ(bold, c.bold) << c.item;
    }

    QTextDocument link;
    WhatsNewView::renderMarkdown(link, QStringLiteral("[link](https://example.org)"));
    // The link text keeps its target as the anchor href.
    EXPECT_EQ(link.firstBlock().begin().fragment().charFormat().anchorHref(), QStringLiteral("https://example.org"));
}

TEST_F(WhatsNewWindowTest, HostileItemsNeverCrash)
{
    // Each input is tens of thousands of characters of repeated markup; the check is that the
    // output equals the input, that is, it is shown unformatted.
    const QString items[] = {
        QString(20000, QLatin1Char('[')),
        QStringLiteral("**_").repeated(20000),
        QStringLiteral("[a](").repeated(20000),
        QStringLiteral("<div>").repeated(20000),
        QString(200000, QLatin1Char('`')),
        QStringLiteral("a b ").repeated(5000),
    };
    // Each is far beyond what formats quickly: shown as written.
    for (const auto& item : items) {
        QTextDocument document;
        WhatsNewView::renderMarkdown(document, item);
        EXPECT_EQ(document.toPlainText(), item);
    }
    QTextDocument belowTheBound;
    // Sixty bold words, "**a** **a** … **a**", still format to "a a … a", which shows the limit
    // lies above this size.
    WhatsNewView::renderMarkdown(belowTheBound, QStringLiteral("**a** ").repeated(60).trimmed());
    EXPECT_EQ(belowTheBound.toPlainText().toStdString(), QStringLiteral("a ").repeated(60).trimmed().toStdString())
        << "sixty bold words still format";
    WhatsNewWindow whatsNew(nlohmann::json{{"CFBundleShortVersionString", "1.4"}});
    // A single release whose one item is a thousand "<b>" tags must reach the label as literal
    // text, not as markup.
    whatsNew.show({{"1.0", std::nullopt, {{"S", {QStringLiteral("<b>").repeated(1000).toStdString()}}}}}, "Т");
    EXPECT_TRUE(labelTexts(whatsNew.window()).contains(QStringLiteral("<b>").repeated(1000)));
}

// The project's own release notes, as shipped, pass the changelog check and
// agree with their English translation.
TEST(ResourceBundle, ShipsTheProjectChangelogInBothLanguages)
{
    const ResourceBundle bundle;
    // The bundle's info must name the application and carry a valid version string.
    EXPECT_EQ(bundle.info().value("CFBundleName", ""), "Orvane");
    EXPECT_TRUE(Version::isVersion(WhatsNew::currentVersion(bundle.info())));
    const auto primary = bundle.resource("CHANGELOG", "md");
    const auto english = bundle.resource("CHANGELOG.en", "md");
    ASSERT_TRUE(primary);
    ASSERT_TRUE(english);
    // Asking for a resource that does not exist yields nothing rather than failing.
    EXPECT_FALSE(bundle.resource("MISSING", "md"));
    const auto primaryChangelog = Changelog::parse(*primary, false);
    const auto englishChangelog = Changelog::parse(*english, true);
    EXPECT_FALSE(primaryChangelog.released().empty());
    EXPECT_EQ(ChangelogCheck::problems(primaryChangelog), std::vector<std::string>{});
    EXPECT_EQ(ChangelogCheck::problems(englishChangelog), std::vector<std::string>{});
    // Both changelogs pass their own checks, and the English one must agree with the Russian one.
    EXPECT_EQ(ChangelogCheck::translationProblems(primaryChangelog, englishChangelog), std::vector<std::string>{});

    // The notes are Russian on every system, an English one included.
    for (const LocaleInfo& system : {LocaleInfo{"en", {"en-US", "ru-RU"}}, LocaleInfo{"de", {"de-DE", "en-US"}},
             LocaleInfo{"fr", {"fr-FR"}}, LocaleInfo{}}) {
        SystemLocale::ScopedOverride locale(system);
        EXPECT_EQ(bundle.preferredLocalizations(), std::vector<std::string>{"ru"});
        const auto changelog = Changelog::bundled(bundle);
        ASSERT_TRUE(changelog);
        EXPECT_FALSE(changelog->isEnglish);
        EXPECT_EQ(ChangelogCheck::problems(*changelog), std::vector<std::string>{});
    }
}

} // namespace
} // namespace orvane

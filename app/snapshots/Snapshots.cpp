/*
 * Runs the snapshot mode. It parses the options, points every XDG folder at a temporary home,
 * starts an offscreen Qt application, and loads demonstration settings and history into the
 * application model. It then shoots each picture in a fixed order and removes the home. Run takes
 * the names from fileNames with one counter, so each shot must follow that list's order. Windows
 * are grabbed from off-screen widgets after a short event-loop wait, while pills are painted
 * straight into an image. The exit status is 1 when any picture was not saved.
 */
#include "app/snapshots/Snapshots.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "app/dictation/DictationHost.h"
#include "app/history/window/HistoryWindow.h"
#include "app/launch/OrvaneApplication.h"
#include "app/onboarding/OnboardingContent.h"
#include "app/onboarding/OnboardingWindow.h"
#include "app/overlay/OverlayView.h"
#include "app/shell/AppModel.h"
#include "app/snapshots/SnapshotDemo.h"
#include "app/snapshots/SnapshotWindows.h"
#include "app/uistate/ModelsTab.h"
#include "core/common/Dates.h"
#include "core/engine/EngineID.h"
#include "core/settings/SettingsStore.h"
#include "kit/quickhost/QuickSetup.h"

namespace orvane::Snapshots {

namespace {

namespace fs = std::filesystem;

// A home of the run's own: every XDG folder inside it, so the run reads and
// writes nothing of the user's (settings, defaults, history, models, log),
// also when it is killed half-way. Removed at the end.
class PrivateHome {
public:
    // mkdtemp fills in the XXXXXX in place; only when it succeeds is root_ set, and only then is
    // anything removed at the end.
    PrivateHome()
    {
        std::string pattern = (fs::temp_directory_path() / "orvane-snapshots-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            root_ = pattern;
        // setenv with overwrite 1 replaces whatever the user had set for each of the four
        // variables.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
            const fs::path folder = root_ / name;
            std::error_code ignored;
            fs::create_directories(folder, ignored);
            ::setenv(name, folder.c_str(), 1);
        }
    }
    ~PrivateHome()
    {
        std::error_code ignored;
        if (!root_.empty())
            fs::remove_all(root_, ignored);
    }
    // Not copyable, so the folder is removed by one owner only.
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

private:
    fs::path root_;
};

// Lets the content lay out and draw, as a person would see it after a moment.
void settle(double seconds)
{
    // A local event loop runs timers, layout and paint for the given time; 0.6 s becomes a 600 ms
    // single shot.
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

class Run {
public:
    Run(Options options, OrvaneApplication& application, Uuid expandedRecord)
        : options_(std::move(options))
        , application_(application)
        , app_(application.model())
        , expandedRecord_(expandedRecord)
    {
    }

    int sequence();

private:
    void save(const std::string& name, const QImage& picture);
    void shoot(const std::string& name, std::unique_ptr<QWidget> content, QSize size, double wait);
    void shootSettings(const std::string& name);
    void shootPill(const std::string& name, const SnapshotDemo::PillState& state, PillStyleID style);

    Options options_;
    OrvaneApplication& application_;
    AppModel& app_;
    Uuid expandedRecord_;
    SnapshotWindows::SilentPlayer player_;
    // Kept for the rest of the run, so the history window is still alive while its content is
    // shot.
    std::unique_ptr<history::HistoryWindow> history_;
    int written_ = 0;
    int failed_ = 0;
};

// A null picture, from content that could not be made, counts as a failure just like a failed
// save, and each failure is printed at once.
void Run::save(const std::string& name, const QImage& picture)
{
    const fs::path file = options_.folder / name;
    if (!picture.isNull() && picture.save(QString::fromStdString(file.string()), "PNG")) {
        ++written_;
        return;
    }
    ++failed_;
    std::printf("❌ %s not written\n", file.c_str());
    std::fflush(stdout);
}

void Run::shoot(const std::string& name, std::unique_ptr<QWidget> content, QSize size, double wait)
{
    // Missing content still uses up its name, so the names that follow stay matched.
    if (!content) {
        save(name, {});
        return;
    }
    // Shown without a screen, so grab can render it under the offscreen platform.
    content->setAttribute(Qt::WA_DontShowOnScreen);
    content->resize(size);
    content->show();
    settle(wait);
    save(name, content->grab().toImage());
}

void Run::shootSettings(const std::string& name)
{
    // The application's own pages, the history section among them.
    shoot(name, application_.makeSettingsContent(), QSize(900, static_cast<int>(options_.height)), 0.6);
}

void Run::shootPill(const std::string& name, const SnapshotDemo::PillState& state, PillStyleID style)
{
    // The function given to the model always returns 0.0, so every pill is drawn from the same
    // value.
    overlay::OverlayModel model([] { return 0.0; });
    state.setup(model);
    if (model.style() != style)
        model.setStyle(style);
    overlay::OverlayView view(model);
    view.setTranslucent(true);
    const QSize pill = view.sizeHint();
    view.resize(pill);
    // A 20-pixel margin on every side: a 200×40 pill gives a 240×80 image, filled with the window
    // colour so the translucent edges blend as they would on a window.
    constexpr int space = 20;
    QImage picture(pill + QSize(2 * space, 2 * space), QImage::Format_ARGB32_Premultiplied);
    picture.fill(QApplication::palette().window().color());
    QPainter painter(&picture);
    view.render(&painter, QPoint(space, space), QRegion(), QWidget::DrawChildren);
    painter.end();
    save(name, picture);
}

int Run::sequence()
{
    std::error_code ignored;
    fs::create_directories(options_.folder, ignored);
    auto& ui = app_.ui().settings;
    const std::vector<std::string> names = fileNames();
    // Each shot takes names[next++], so the shots below must run in the order fileNames lists
    // them.
    std::size_t next = 0;

    ui.selectedModeID.set(Mode::emailID());
    ui.setModelsTab(ui::ModelsTab::speech);
    for (ui::SettingsSection section : ui::allSettingsSections) {
        ui.navigation.go(section);
        shootSettings(names[next++]);
    }
    ui.navigation.go(ui::SettingsSection::models);
    ui.setModelsTab(ui::ModelsTab::text);
    ui.openModelRow.set("text-" + std::string(LLMProviderID::anthropic));
    shootSettings(names[next++]);
    ui.setModelsTab(ui::ModelsTab::speech);
    ui.openModelRow.set(std::nullopt);
    ui.navigation.setQuery("клав");
    shootSettings(names[next++]);

    // The query is cleared before the sheet, so the search does not show in later pictures.
    ui.navigation.setQuery("");
    shoot(names[next++], SnapshotWindows::promptSheet(app_), QSize(640, 600), 0.4);
    // Cleared so the example opened by promptSheet stays out of later pictures.
    ui.openExampleID.set(std::nullopt);

    auto& flow = app_.ui().onboarding.flow();
    for (int step = 0; step < 5; ++step) {
        flow.go(step);
        shoot(names[next++], OnboardingWindow::makeContent(app_, [] {}), QSize(780, 560), 0.4);
    }

    // The player plays nothing, so no sound comes from the history window during the run.
    history_ = std::make_unique<history::HistoryWindow>(app_, player_, app_.environment().main);
    app_.ui().history.expandedRecordID.set(expandedRecord_);
    shoot(names[next++], history_->makeContent(), QSize(760, 560), 0.4);

    for (const auto& state : SnapshotDemo::pillStates()) {
        shootPill(names[next++], state, PillStyleID::plain);
        shootPill(names[next++], state, PillStyleID::pencil);
    }

    if (failed_ > 0)
        std::printf("snapshots → %s (%d of %d not written)\n", options_.folder.c_str(), failed_, failed_ + written_);
    else
        std::printf("snapshots → %s\n", options_.folder.c_str());
    std::fflush(stdout);
    // Exit status 1 as soon as one picture was not written, else 0.
    return failed_ > 0 ? 1 : 0;
}

} // namespace

std::optional<int> runIfRequested(int argc, char** argv)
{
    // The vector includes the program name, which no flag matches.
    std::optional<Options> chosen = options({argv, argv + argc});
    if (!chosen)
        return std::nullopt;
    // Made absolute, so the folder printed at the end is a full path.
    if (chosen->folder.is_relative()) {
        std::error_code ignored;
        chosen->folder = fs::current_path(ignored) / chosen->folder;
    }
    // Made before QApplication and the application model, so both read the private XDG folders; it
    // is destroyed last, after the inner scope has ended the application.
    PrivateHome home;
    // Pictures need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    QApplication::setApplicationName("Orvane");
    QApplication::setQuitOnLastWindowClosed(false);
    kit::QuickSetup::useDarkPalette(chosen->dark);

    // Stays 1 unless the sequence runs to its end.
    int status = 1;
    {
        // Scoped so the application and its model end before the private home is removed.
        OrvaneApplication application;
        AppModel& app = application.model();
        // Nothing of this run is saved, no key is read, and the guide's step
        // is never stored.
        app.settingsStore().setEphemeral(true);
        app.environment().keys.setDemo(true);
        app.settingsStore().set(SnapshotDemo::settings());
        const std::vector<HistoryRecord> records = SnapshotDemo::history(Dates::now());
        for (const HistoryRecord& record : records)
            app.history().add(record);
        app.setRecent(app.history().newest(recentRecordCount));
        // The models tab is remembered here and restored after the run, since the sequence
        // switches it.
        const ui::ModelsTab tab = app.ui().settings.modelsTab();
        app.ui().onboarding.setFlow(
            std::make_shared<ui::OnboardingFlow>(OnboardingContent::steps(), app.environment().defaults, std::nullopt));
        // records[1] is the record shown expanded in the history picture, so the demonstration
        // history must have at least two records.
        Run run(*chosen, application, records[1].id);
        status = run.sequence();
        app.ui().settings.setModelsTab(tab);
    }
    return status;
}

} // namespace orvane::Snapshots

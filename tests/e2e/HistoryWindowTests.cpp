// The history window on the private desktop: after two dictations the user
// opens it from the tray, finds the newest record as a screen reader would,
// listens to it, corrects it, re-runs it in another mode and deletes it;
// then does the same to the other record with a screen reader's Press alone.

#include <QDBusVariant>
#include <QString>
#include <QStringList>
#include <chrono>
#include <mutex>
#include <thread>

#include "app/tests/menu/tray/TrayProbe.h"
#include "core/tests/support/TempFolder.h"
#include "platform/pulse/PulseCapture.h"
#include "platform/pulse/PulseConnection.h"
#include "tests/e2e/AccessibleUI.h"
#include "tests/e2e/DictationFixture.h"

namespace orvane::e2e {
namespace {

using namespace std::chrono_literals;

// The loudest sample the output sink plays from construction on.
class OutputMonitor {
public:
    OutputMonitor()
    {
        engine_->setDevice("out.monitor");
        engine_->inputFormat();
        engine_->start(
            0,
            [this](const CaptureBuffer& buffer) {
                std::lock_guard lock(mutex_);
                for (float s : buffer.samples)
                    peak_ = std::max(peak_, std::abs(s));
            },
            [] {});
    }
    ~OutputMonitor() { engine_->stop(); }
    float peak()
    {
        std::lock_guard lock(mutex_);
        return peak_;
    }

private:
    std::shared_ptr<pulse::PulseConnection> connection_ = std::make_shared<pulse::PulseConnection>();
    pulse::PulseCapture capture_{connection_};
    std::unique_ptr<CaptureEngine> engine_ = capture_.makeEngine();
    std::mutex mutex_;
    float peak_ = 0;
};

class HistoryWindowTest : public DictationFixture {
protected:
    // Opens the tray menu as the desktop's tray host does and clicks the item.
    void clickTrayItem(const QString& label)
    {
        OverlayCard::overlayWindow(app->pid()); // the test's Qt application, for the bus connection
        menu::test::TrayProbe probe(desktop().sessionBus());
        auto watcher = QDBusMessage::createMethodCall("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
            "org.freedesktop.DBus.Properties", "Get");
        watcher << QStringLiteral("org.kde.StatusNotifierWatcher") << QStringLiteral("RegisteredStatusNotifierItems");
        const QStringList items = probe.call(watcher).arguments().value(0).value<QDBusVariant>().variant().toStringList();
        ASSERT_FALSE(items.isEmpty()) << "no tray item registered";
        probe.service = items.front().section('/', 0, 0);
        const menu::test::MenuNode menu = probe.openMenu();
        const menu::test::MenuNode* item = menu.find(label);
        std::string labels;
        for (const QString& text : menu.labels())
            labels += text.toStdString() + " | ";
        ASSERT_TRUE(item) << "no tray item " << label.toStdString() << " in " << items.join(",").toStdString() << ": "
                          << labels;
        probe.click(*item);
    }
    std::optional<AccessibleElement> control(const std::string& role, const std::string& name, double seconds = 15)
    {
        return AccessibleUI::waitFor(app->pid(), name, role, seconds);
    }
    // Clicks the middle of the element with the pointer, as a user's hand would.
    bool click(const std::optional<AccessibleElement>& element)
    {
        const QRect place = element ? element->extents() : QRect();
        if (place.isEmpty())
            return false;
        const auto [dx, dy] = quickOffset();
        desktop().click(place.center().x() + dx, place.center().y() + dy);
        return true;
    }
    // Qt Quick in a widget (Qt 6.4) reports its items' places from the
    // window's frame, not from its inside: the title bar's height too high.
    // The widget itself reports the inside; the difference is the shift.
    std::pair<int, int> quickOffset()
    {
        const auto quick = AccessibleUI::topLevel(app->pid(), "Offscreen", "frame");
        const auto widget = AccessibleUI::topLevel(app->pid(), "История", "filler");
        if (!quick || !widget)
            return {0, 0};
        const QPoint shift = widget->extents().topLeft() - quick->extents().topLeft();
        return {shift.x(), shift.y()};
    }
    // Runs the element's "Press" action over the accessibility bus, as a
    // screen reader does; an element without one fails with what it offers.
    ::testing::AssertionResult press(const std::optional<AccessibleElement>& element)
    {
        if (!element)
            return ::testing::AssertionFailure() << "no such element";
        if (!element->doAction("Press")) {
            std::string offered;
            for (const std::string& action : element->actions())
                offered += (offered.empty() ? "" : ", ") + action;
            return ::testing::AssertionFailure()
                << element->role() << " «" << element->name() << "» has no Press; it offers: " << offered;
        }
        return ::testing::AssertionSuccess();
    }
    // Control and a letter, as a hand presses them.
    void chord(const char* letter)
    {
        const unsigned control = desktop().keycode("Control_L");
        const unsigned key = desktop().keycode(letter);
        ASSERT_TRUE(control && key);
        desktop().key(control, true);
        desktop().key(key, true);
        desktop().key(key, false);
        desktop().key(control, false);
        std::this_thread::sleep_for(200ms);
    }
    std::optional<HistoryRecord> newest()
    {
        const auto records = OrvaneApp::history();
        return records.empty() ? std::nullopt : std::optional(records.front());
    }
};

TEST_F(HistoryWindowTest, FindListenCorrectRerunAndDeleteRecordsByHandAndByPress)
{
    AppSettings settings = OrvaneApp::cloudSettings();
    settings.insertion.method = InsertionMethod::accessibility;
    launch(settings);
    for (int take = 1; take <= 2; ++take) {
        holdAndSpeak();
        ASSERT_TRUE(test::waitUntil(60, [&] { return recordCount() == static_cast<std::size_t>(take); }))
            << app->standardError();
    }
    const std::optional<HistoryRecord> record = newest();
    ASSERT_TRUE(record && record->audioFile);

    clickTrayItem(QStringLiteral("Вся история"));
    // Both records hold the same sentence: the list shows the newest first.
    const auto row = control("push button", sentence);
    ASSERT_TRUE(row) << "the history window shows no record";
    screenshot("history-open");
    ASSERT_TRUE(click(row));

    ASSERT_TRUE(control("push button", "Прослушать")) << "the row did not expand";
    screenshot("history-expanded");
    // Listening: the recording is heard on the sound server.
    {
        OutputMonitor monitor;
        ASSERT_TRUE(click(control("push button", "Прослушать")));
        EXPECT_TRUE(test::waitUntil(60, [&] { return monitor.peak() > 0.05f; })) << "nothing heard";
    }

    // Correcting.
    ASSERT_TRUE(click(control("push button", "Исправить")));
    const std::string corrected = "Исправленный текст диктовки";
    const auto editor = control("text", "Текст записи");
    ASSERT_TRUE(editor) << "no editor";
    // Qt Quick's text areas take no text over AT-SPI: the hand selects all and pastes.
    ASSERT_TRUE(click(editor));
    chord("a");
    desktop().setClipboard(corrected);
    chord("v");
    ASSERT_TRUE(test::waitUntil(60, [&] { return editor->text() == corrected; }))
        << "the editor did not take the pasted text";
    screenshot("history-editing");
    ASSERT_TRUE(click(control("push button", "Сохранить")));
    ASSERT_TRUE(test::waitUntil(60, [&] {
        const auto now = newest();
        return now && now->id == record->id && now->finalText == corrected;
    })) << "the correction was not stored";

    // Re-running it in another mode: the fake service recognises it again.
    const std::string otherMode = Mode::clean().name;
    ASSERT_TRUE(click(control("push button", "Распознать заново")));
    ASSERT_TRUE(click(control("menu item", otherMode)));
    ASSERT_TRUE(test::waitUntil(60, [&] {
        const auto now = newest();
        return now && now->id == record->id && now->modeName == otherMode && now->versions;
    })) << "the re-run was not stored";
    // The corrected text became the version the re-run replaced.
    const auto rerun = newest();
    EXPECT_EQ(rerun->versions->back().finalText, corrected);
    screenshot("history-rerun");

    // Deleting it.
    ASSERT_TRUE(click(control("push button", "Ещё")));
    ASSERT_TRUE(click(control("menu item", "Удалить")));
    ASSERT_TRUE(test::waitUntil(60, [&] { return recordCount() == 1; })) << "the record was not deleted";
    EXPECT_FALSE(audioKept(*record));

    // The other record, with a screen reader's Press alone: every button and
    // menu item does what a click does.
    const std::optional<HistoryRecord> other = newest();
    ASSERT_TRUE(other && other->id != record->id);
    ASSERT_TRUE(press(control("push button", sentence)));
    ASSERT_TRUE(control("push button", "Исправить")) << "Press did not open the row";
    ASSERT_TRUE(press(control("push button", "Копировать")));
    EXPECT_TRUE(test::waitUntil(60, [&] { return desktop().clipboard() == other->finalText; }))
        << "Копировать pressed copied nothing";

    ASSERT_TRUE(press(control("push button", "Исправить")));
    ASSERT_TRUE(control("text", "Текст записи")) << "Исправить pressed opened no editor";
    screenshot("history-pressed-edit");
    ASSERT_TRUE(press(control("push button", "Отмена")));
    EXPECT_TRUE(test::waitUntil(60, [&] { return !AccessibleUI::waitFor(app->pid(), "Текст записи", "text", 0); }))
        << "Отмена pressed left the editor open";

    ASSERT_TRUE(press(control("push button", "Распознать заново")));
    ASSERT_TRUE(press(control("menu item", otherMode))) << "Распознать заново pressed opened no menu";
    ASSERT_TRUE(test::waitUntil(60, [&] {
        const auto now = newest();
        return now && now->id == other->id && now->versions;
    })) << "the re-run chosen with Press was not stored";

    ASSERT_TRUE(press(control("push button", "Ещё")));
    const auto showRaw = control("menu item", "Показать исходный текст");
    ASSERT_TRUE(showRaw) << "Ещё pressed opened no menu";
    screenshot("history-pressed-more");
    ASSERT_TRUE(press(showRaw));
    // Shown: the menu offers to hide it now.
    ASSERT_TRUE(press(control("push button", "Ещё")));
    ASSERT_TRUE(control("menu item", "Скрыть исходный текст")) << "Показать исходный текст pressed showed nothing";
    ASSERT_TRUE(press(control("menu item", "Удалить")));
    EXPECT_TRUE(test::waitUntil(60, [&] { return recordCount() == 0; })) << "Удалить pressed left the record";
}

} // namespace
} // namespace orvane::e2e

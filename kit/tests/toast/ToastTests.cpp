#include "kit/tests/support/DesktopFixture.h"
#include "kit/toast/Toast.h"
#include "kit/toast/ToastRules.h"

#include <QAccessible>
#include <QDir>
#include <QImage>
#include <cstdlib>
#include <QGuiApplication>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace orvane::kit {
namespace {

using namespace std::chrono_literals;
using test::desktop;
using test::FocusTarget;
using test::pump;

TEST(ToastRules, DisplayTimeGrowsWithTheDetailUpToSevenSeconds)
{
    EXPECT_DOUBLE_EQ(ToastRules::displaySeconds(std::nullopt), 2.2);
    EXPECT_NEAR(ToastRules::displaySeconds(std::string(40, 'a')), 3.6, 1e-9);
    EXPECT_NEAR(ToastRules::displaySeconds(std::string(137, 'a')), 6.995, 1e-9);
    EXPECT_DOUBLE_EQ(ToastRules::displaySeconds(std::string(138, 'a')), 7.0);
    EXPECT_DOUBLE_EQ(ToastRules::displaySeconds(std::string(200, 'a')), 7.0);
    // Characters, not bytes: forty Cyrillic letters count forty.
    std::string cyrillic;
    for (int i = 0; i < 40; ++i)
        cyrillic += "ж";
    EXPECT_NEAR(ToastRules::displaySeconds(cyrillic), 3.6, 1e-9);
}

TEST(ToastRules, WarningSymbolsAreOrangeOthersGreen)
{
    for (const char* warning : {"exclamationmark.triangle", "xmark", "mic.slash", "hand.raised.fill"})
        EXPECT_TRUE(ToastRules::isWarningSymbol(warning)) << warning;
    for (const char* fine : {"checkmark.circle", "doc.on.clipboard", "Xmark"})
        EXPECT_FALSE(ToastRules::isWarningSymbol(fine)) << fine;
}

TEST(ToastRules, AnnouncementAndPlacement)
{
    EXPECT_EQ(ToastRules::announcement("Скопировано", std::nullopt), "Скопировано");
    EXPECT_EQ(ToastRules::announcement("Скопировано", std::string()), "Скопировано. ");
    EXPECT_EQ(ToastRules::announcement("Скопировано", std::string("в буфер")), "Скопировано. в буфер");
    EXPECT_EQ(ToastRules::placement({1280, 0, 1920, 1050}, {300, 50}), QRect(2090, 940, 300, 50));
}

class ToastOnDesktop : public ::testing::Test {
protected:
    ToastOnDesktop() { Toast::setScheduler(scheduler); }
    ~ToastOnDesktop() override
    {
        scheduler.advance(10);
        pump(400ms);
    }
    ManualScheduler scheduler;
};

TEST_F(ToastOnDesktop, ShowsAboveTheBottomOfTheScreenWithoutTakingTheFocusAndAnnouncesItself)
{
    FocusTarget target;
    Toast::show("Текст скопирован", std::string("Вставьте его сами: поле не принимает ввод"), "doc.on.clipboard");
    Toast* toast = Toast::current();
    ASSERT_NE(toast, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&toast->panel(), 60'000));
    pump(300ms);
    EXPECT_EQ(desktop().activeWindow(), target.window());
    EXPECT_FALSE(toast->panel().isClickable());
    EXPECT_FALSE(toast->panel().canBecomeKey());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = toast->panel().geometry();
    EXPECT_EQ(frame.y() + frame.height(), area.y() + area.height() - 60);
    EXPECT_NEAR(frame.center().x(), area.center().x(), 1);
    EXPECT_NEAR(toast->panel().windowOpacity(), 1.0, 0.01);
    const auto expected = QString("Текст скопирован. Вставьте его сами: поле не принимает ввод");
    // What a screen reader reads out when the alert event arrives (the test
    // desktop runs no accessibility bus, so the event itself is not seen here).
    EXPECT_EQ(toast->panel().accessibleName(), expected);
    EXPECT_EQ(toast->announcement(), expected.toStdString());
    // An alert, which a screen reader reads out when it appears; not a plain window.
    QAccessibleInterface* notice = QAccessible::queryAccessibleInterface(&toast->panel());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->role(), QAccessible::AlertMessage);
    EXPECT_EQ(notice->text(QAccessible::Name), expected);
    ASSERT_EQ(desktop().run({"xdotool", "key", "q"}), 0);
    EXPECT_EQ(target.waitFor("text "), "text q");
}

TEST_F(ToastOnDesktop, EverySymbolIsDrawnWithTheDesktopsFont)
{
    const QFontMetrics metrics(QApplication::font());
    for (const char* symbol :
        {"xmark.circle", "exclamationmark.triangle", "mic.slash", "hand.raised", "checkmark.circle", "mic.fill"}) {
        const QString glyph = QString::fromStdString(ToastRules::glyph(symbol));
        ASSERT_FALSE(glyph.isEmpty()) << symbol;
        for (const uint character : glyph.toUcs4())
            EXPECT_TRUE(metrics.inFontUcs4(character)) << symbol << " is drawn as a missing glyph";
    }
}

TEST_F(ToastOnDesktop, StaysForItsTimeThenFadesOutAndRemovesItself)
{
    Toast::show("Готово", std::nullopt, "checkmark.circle");
    Toast* toast = Toast::current();
    ASSERT_NE(toast, nullptr);
    pump(200ms);
    scheduler.advance(2.19);
    pump(400ms);
    EXPECT_EQ(Toast::current(), toast);
    EXPECT_TRUE(toast->panel().isVisible());
    scheduler.advance(0.02);
    // The fade-out runs on Qt's clock; the toast removes itself at its end.
    EXPECT_TRUE(QTest::qWaitFor([] { return Toast::current() == nullptr; }, 60'000)) << "the toast stays";
}

TEST_F(ToastOnDesktop, ANewToastReplacesTheOldOneAtOnce)
{
    Toast::show("Первый", std::string(200, 'x'), "checkmark");
    FloatingPanel* first = &Toast::current()->panel();
    pump(200ms);
    scheduler.advance(1);
    Toast::show("Второй", std::string(), "xmark");
    Toast* second = Toast::current();
    ASSERT_NE(&second->panel(), first);
    EXPECT_EQ(second->announcement(), "Второй. ");
    // An empty detail shows no detail line.
    EXPECT_EQ(second->panel().findChild<QLabel*>("toastDetail"), nullptr);
    EXPECT_NE(second->panel().findChild<QLabel*>("toastTitle"), nullptr);
    pump(200ms);
    scheduler.advance(2.0); // the first one's time would not be up yet anyway
    pump(100ms);
    EXPECT_EQ(Toast::current(), second);
    scheduler.advance(0.3); // 2.2 s after the second one
    // The fade-out runs on Qt's clock; the toast removes itself at its end.
    EXPECT_TRUE(QTest::qWaitFor([] { return Toast::current() == nullptr; }, 60'000)) << "the toast stays";
}

// What the user sees, saved under artefacts/ in the build folder: the screen
// around a success toast, a warning with a long detail and an error, as the
// X server shows them over the focus target.
TEST_F(ToastOnDesktop, ScreenshotsOfToasts)
{
    FocusTarget target;
    QDir folder(QStringLiteral(ORVANE_ARTEFACTS_DIR));
    ASSERT_TRUE(folder.mkpath("."));
    struct Shot {
        const char* file;
        const char* title;
        std::optional<std::string> detail;
        const char* symbol;
    };
    const Shot shots[] = {
        {"toast-success.png", "Текст скопирован", std::string("Вставьте его сами: Ctrl+V"), "checkmark.circle"},
        {"toast-warning.png", "Микрофон недоступен",
            std::string("Разрешите доступ к микрофону в настройках звука, затем попробуйте ещё раз. Запись не "
                        "начиналась, ничего не потеряно."),
            "exclamationmark.triangle"},
        {"toast-error.png", "Не удалось вставить", std::nullopt, "xmark.circle"},
    };
    for (const Shot& shot : shots) {
        Toast::show(shot.title, shot.detail, shot.symbol);
        Toast* toast = Toast::current();
        ASSERT_NE(toast, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&toast->panel(), 60'000));
        // The dark plate is on the screen once the toast has drawn itself and
        // the drawing has reached the server, with light text on it.
        const QRect frame = toast->panel().geometry().adjusted(-30, -30, 30, 30);
        QImage image;
        const bool dark = QTest::qWaitFor(
            [&] {
                image = QGuiApplication::primaryScreen()
                            ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                            .toImage();
                return image.pixelColor(image.width() / 2, 30 + 4).lightness() < 90;
            },
            60'000);
        EXPECT_TRUE(image.save(folder.filePath(shot.file))) << shot.file;
        EXPECT_TRUE(dark) << shot.file << ": lightness " << image.pixelColor(image.width() / 2, 30 + 4).lightness();
        bool lightText = false;
        for (int x = 30; x < image.width() - 30 && !lightText; ++x)
            for (int y = 30; y < image.height() - 30 && !lightText; ++y)
                lightText = image.pixelColor(x, y).lightness() > 200;
        EXPECT_TRUE(lightText) << shot.file;
        EXPECT_EQ(desktop().activeWindow(), target.window());
    }
}

} // namespace
} // namespace orvane::kit

/*
 * Tests ConsentAlert in three ways: its message box's texts and buttons under a Russian locale;
 * answering the modal box by a delayed button click; and askOnceIfNeeded, driven by a
 * ManualScheduler, with AppWindows deciding the activation policy afterwards.
 */
#include "core/common/SystemLocale.h"
#include "kit/common/QtScheduler.h"
#include "kit/consent/ConsentAlert.h"
#include "kit/tests/support/DesktopFixture.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace orvane::kit {
namespace {

using namespace std::chrono_literals;
using test::pump;

TEST(ConsentAlert, HasTheQuestionTheTextAndSendAsTheDefaultButton)
{
    // The locale is forced to Russian so that the texts can be compared.
    SystemLocale::ScopedOverride russian({"ru", {"ru-RU"}});
    auto box = ConsentAlert::make();
    EXPECT_EQ(box->text(), "Помогите улучшить Orvane?");
    EXPECT_TRUE(box->informativeText().endsWith("Это можно изменить в Настройках."));
    const auto buttons = box->buttons();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(box->defaultButton()->text(), "Отправлять");
    EXPECT_NE(box->findChild<QPushButton*>("notNow"), nullptr);
}

// Answers the alert that is about to run modally by clicking a button.
bool answerWith(const char* button)
{
    // The timer fires 300 ms later inside the modal loop that askOnce starts, then clicks the
    // button with the given object name ("send" or "notNow") in the visible QMessageBox.
    QTimer::singleShot(300, [button] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                if (auto* b = box->findChild<QPushButton*>(button))
                    b->click();
            }
        }
    });
    return ConsentAlert::askOnce();
}

TEST(ConsentAlert, SendGivesTrueAndNotNowFalse)
{
    EXPECT_TRUE(answerWith("send"));
    EXPECT_FALSE(answerWith("notNow"));
}

TEST(ConsentAlert, IsScheduledOnlyWhenNotAskedAfterTheOnboardingWithReportsConfigured)
{
    ManualScheduler scheduler;
    QtScheduler qt;
    AppWindows windows(qt);
    int asked = 0;
    // The comma expression counts the call and then answers true.
    auto ask = [&] { return ++asked, true; };
    // Each of these calls differs from the scheduling combination (true, false, true) in exactly
    // one flag, and none of them schedules anything.
    EXPECT_FALSE(ConsentAlert::askOnceIfNeeded(true, true, true, 2, scheduler, windows, nullptr, ask));
    EXPECT_FALSE(ConsentAlert::askOnceIfNeeded(false, false, true, 2, scheduler, windows, nullptr, ask));
    EXPECT_FALSE(ConsentAlert::askOnceIfNeeded(true, false, false, 2, scheduler, windows, nullptr, ask));
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    std::optional<bool> saved;
    EXPECT_TRUE(ConsentAlert::askOnceIfNeeded(
        true, false, true, 2, scheduler, windows, [&](bool a) { saved = a; }, ask));
    // The argument 2 acts as the delay in seconds: nothing is asked at 1.9 s, and the question is
    // due by 2.1 s.
    scheduler.advance(1.9);
    EXPECT_EQ(asked, 0);
    scheduler.advance(0.2);
    // The answer arrives through the Qt event loop, so qWaitFor spins it for up to a minute.
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.has_value(); }, 60'000)) << "no answer";
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(saved, true);
    // No window open: back in the tray.
    EXPECT_EQ(windows.policy(), ActivationPolicy::accessory);
}

TEST(ConsentAlert, WithASettingsWindowOpenTheApplicationStaysRegular)
{
    ManualScheduler scheduler;
    QtScheduler qt;
    AppWindows windows(qt);
    QWidget settings;
    windows.show(&settings);
    // Pumping the loop for 400 ms lets AppWindows register the shown window before the alert is
    // scheduled.
    pump(400ms);
    std::optional<bool> saved;
    ConsentAlert::askOnceIfNeeded(
        true, false, true, 2, scheduler, windows, [&](bool a) { saved = a; }, [] { return false; });
    scheduler.advance(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.has_value(); }, 60'000)) << "no answer";
    EXPECT_EQ(saved, false);
    // Because the settings window is still open, the policy stays regular after the alert is
    // answered.
    EXPECT_EQ(windows.policy(), ActivationPolicy::regular);
    settings.close();
}

} // namespace
} // namespace orvane::kit

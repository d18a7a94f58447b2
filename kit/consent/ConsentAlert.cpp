/*
 * Asks for consent to send reports. make builds the question box with named send and not-now
 * buttons, askOnce runs it modally, and askOnceIfNeeded schedules the question after a delay when
 * ReportsConsent says to ask, then saves the answer.
 */
#include "kit/consent/ConsentAlert.h"

#include "core/diagnostics/ReportsConsent.h"

#include <QPushButton>

namespace orvane::kit::ConsentAlert {

std::unique_ptr<QMessageBox> make()
{
    auto box = std::make_unique<QMessageBox>();
    box->setIcon(QMessageBox::Question);
    box->setText(QString::fromStdString(ReportsConsent::alertQuestion()));
    box->setInformativeText(QString::fromStdString(ReportsConsent::alertText()));
    QPushButton* send = box->addButton(QString::fromStdString(ReportsConsent::sendButton()), QMessageBox::AcceptRole);
    // Object names, not the localized button texts, identify the choice in askOnce.
    send->setObjectName("send");
    QPushButton* later
        = box->addButton(QString::fromStdString(ReportsConsent::notNowButton()), QMessageBox::RejectRole);
    later->setObjectName("notNow");
    box->setDefaultButton(send);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    return box;
}

bool askOnce()
{
    auto box = make();
    box->activateWindow();
    box->exec();
    // "Not Now", and any other way of ending the alert, is a no.
    return box->clickedButton() && box->clickedButton()->objectName() == "send";
}

bool askOnceIfNeeded(bool onboardingFinished, bool alreadyAsked, bool reportsConfigured, double delaySeconds,
    Scheduler& scheduler, AppWindows& windows, std::function<void(bool)> save, std::function<bool()> ask)
{
    // Returns whether the question was scheduled; false means nothing happens.
    if (!ReportsConsent::shouldAsk(onboardingFinished, alreadyAsked, reportsConfigured))
        return false;
    // The scheduled task captures windows by reference, so the AppWindows object must outlive the
    // delay; a given ask replaces the modal alert, and the answer goes to save when one is set.
    scheduler.after(delaySeconds, [&windows, save = std::move(save), ask = std::move(ask)] {
        windows.activate(nullptr, [&windows, save, ask] {
            const bool answer = ask ? ask() : askOnce();
            if (save)
                save(answer);
            windows.returnToMenuBarIfIdle();
        });
    });
    return true;
}

} // namespace orvane::kit::ConsentAlert

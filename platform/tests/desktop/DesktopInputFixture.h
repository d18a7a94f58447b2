#pragma once

// The desktop the input and insertion tests share: Xvfb with openbox, a
// private session bus with the accessibility bus, this process as a Qt
// application on it, and the Qt input target, started once per suite; plus
// the event loops to pump and the keys to press as the user.

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <vector>

#include "core/common/Scheduler.h"
#include "kit/tests/support/HeadlessDesktop.h"
#include "kit/tests/support/PipedProcess.h"
#include "platform/atspi/AtspiAccessibility.h"
#include "platform/x11/OwnKeyLedger.h"
#include "platform/x11/X11ActiveApplication.h"
#include "platform/x11/X11HotkeyTap.h"

namespace orvane {

using Steady = std::chrono::steady_clock;
using test::HeadlessDesktop;
using test::PipedProcess;

class DesktopInputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        try {
            desktop = new HeadlessDesktop(HeadlessDesktop::Options{.accessibilityBus = true});
        } catch (const std::exception& e) {
            error = e.what();
            return;
        }
        desktop->exportEnvironment();
        ::setenv("NO_AT_BRIDGE", "0", 1);
        if (!AtspiAccessibility::switchOnForSession() || !AtspiAccessibility::isOnForSession()) {
            error = "accessibility could not be switched on";
            return;
        }
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
        static int argc = 1;
        static char name[] = "orvane_desktop_input_tests";
        static char* argv[] = {name, nullptr};
        app = new QGuiApplication(argc, argv);
        try {
            target = new PipedProcess(*desktop, {ORVANE_INPUT_TARGET});
        } catch (const std::exception& e) {
            error = e.what();
            return;
        }
        ready = true;
    }
    static void TearDownTestSuite()
    {
        delete target;
        target = nullptr;
        delete app;
        app = nullptr;
        delete desktop;
        desktop = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(ready) << error;
        if (!started) {
            ASSERT_TRUE(waitForLine("ready", 60)) << "the target did not start";
        }
        started = true;
        poster = XOpenDisplay(desktop->display().c_str());
        ASSERT_NE(poster, nullptr);
    }
    void TearDown() override
    {
        if (poster)
            XCloseDisplay(poster);
    }

    // Runs the event loops (Qt, the tap, the scheduler in real time) until the
    // condition holds or the time is up.
    bool pump(double seconds, const std::function<bool()>& done)
    {
        const auto limit = Steady::now() + std::chrono::duration<double>(seconds);
        auto last = Steady::now();
        while (true) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (tap)
                tap->dispatchPending();
            const auto now = Steady::now();
            queue.advance(std::chrono::duration<double>(now - last).count());
            last = now;
            for (std::string& line : target->readLines())
                lines.push_back(std::move(line));
            if (done && done())
                return true;
            if (now > limit)
                return false;
            pollfd p{tap ? tap->fileDescriptor() : -1, POLLIN, 0};
            poll(&p, p.fd >= 0 ? 1 : 0, 2);
        }
    }
    bool waitForLine(const std::string& line, double seconds = 60)
    {
        return pump(seconds, [&] { return std::find(lines.begin(), lines.end(), line) != lines.end(); });
    }
    bool sawKey(int qtKey) const
    {
        const std::string prefix = "key " + std::to_string(qtKey) + " ";
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); });
    }
    // Gives a field of the target the focus; done once the target says the
    // field has it and the window manager names the target's window active.
    void focus(const std::string& field)
    {
        std::erase(lines, "focused " + field);
        target->tell("focus " + field);
        ASSERT_TRUE(waitForLine("focused " + field)) << "the target's window never became active";
        X11ActiveApplication apps(desktop->display());
        ASSERT_TRUE(pump(60, [&] {
            const std::optional<ActiveApplication> app = apps.frontmost();
            return app && app->pid == target->pid();
        })) << "the window manager never named the target active";
    }
    // A key pressed by "the user": XTest from a connection of its own.
    void press(unsigned keyCode, bool down)
    {
        XTestFakeKeyEvent(poster, keyCode, down ? True : False, CurrentTime);
        XFlush(poster);
    }

    static inline HeadlessDesktop* desktop = nullptr;
    static inline QGuiApplication* app = nullptr;
    static inline PipedProcess* target = nullptr;
    static inline std::string error;
    static inline bool ready = false;
    static inline bool started = false;

    Display* poster = nullptr;
    ManualScheduler queue;
    std::vector<std::string> lines;
    std::shared_ptr<OwnKeyLedger> ledger = std::make_shared<OwnKeyLedger>();
    std::unique_ptr<X11HotkeyTap> tap;
};

} // namespace orvane

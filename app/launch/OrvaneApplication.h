#pragma once

// The composition root: the one place that builds the real back-ends (X11,
// AT-SPI, PulseAudio, the keyring, the tray) and hands them to the root
// model and its delegate. Main thread only; created once the Qt application
// exists and this process is the user's one instance.

#include <QObject>

#include <memory>

#include "app/shell/LaunchRequest.h"

class QWidget;

namespace orvane {

class AppDelegate;
class AppModel;

class OrvaneApplication final : public QObject {
    Q_OBJECT

public:
    OrvaneApplication();
    ~OrvaneApplication() override;

    // Runs the launch sequence, then handles what this start asked for.
    // `reportsOn` turns error reporting on before the start-up, whose own
    // consent handling then decides again ("--report" on the command line).
    void launch(const LaunchRequest& request, bool reportsOn = false);
    // A request forwarded by a second start.
    void handle(const LaunchRequest& request);
    // The quit sequence; safe to call more than once.
    void terminate();

    AppModel& model();
    // The settings window's content with every page of the application.
    std::unique_ptr<QWidget> makeSettingsContent();

private:
    struct Parts;
    // Reads the hotkey tap's connection while it has one (-1: none).
    void watchTap(int descriptor);

    std::unique_ptr<Parts> parts_;
};

} // namespace orvane

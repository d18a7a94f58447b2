#pragma once

// Opens the application's windows by identifier ("settings", "onboarding",
// "history", or any other registered one): a window is built on first use
// from its registered description, kept while it is open, brought forward
// when it is asked for again, and forgotten when it closes (the next request
// builds a fresh one). Every window is shown through AppWindows, so the
// application leaves the tray while one is open. A window with an autosave
// name keeps its place and size: saved once it rests after a move or resize,
// when it closes, and when the application quits with it open. Main thread
// only.

#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/common/DefaultsStore.h"
#include "kit/windows/AppWindows.h"

namespace orvane::windows {

struct WindowDescription {
    QString title;
    QSize contentSize;
    std::optional<QSize> minimumSize;
    bool resizable = true;
    // Saves and restores the window's place and size under this name in the
    // defaults store; empty: the window opens centred every time.
    QString autosaveName;
    // Builds the window's content; called once per opening.
    std::function<std::unique_ptr<QWidget>()> content;
};

// The three windows of the application with their titles and sizes.
namespace WindowTable {
inline constexpr const char* settings = "settings";
inline constexpr const char* onboarding = "onboarding";
inline constexpr const char* history = "history";

WindowDescription settingsWindow(std::function<std::unique_ptr<QWidget>()> content);
WindowDescription onboardingWindow(std::function<std::unique_ptr<QWidget>()> content);
WindowDescription historyWindow(std::function<std::unique_ptr<QWidget>()> content);
} // namespace WindowTable

class WindowManager {
public:
    // How long a window rests after its last move or resize before its frame
    // is saved: a drag is written once, not at every step.
    static constexpr std::chrono::milliseconds frameSaveDelay{400};

    WindowManager(kit::AppWindows& appWindows, DefaultsStore& defaults);
    // Saves the frames of the windows still open, then closes them.
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    void registerWindow(const std::string& id, WindowDescription description);
    bool isRegistered(const std::string& id) const { return descriptions_.contains(id); }

    // Requests are ignored until the root model is attached and after it is
    // detached (it is gone, or launch has not wired it yet).
    void attach();
    void detach();
    bool isAttached() const { return attached_; }

    // Shows the window, building it when it is not open; an unknown id does nothing.
    void show(const std::string& id);
    // Closes an open window (as the user would).
    void close(const std::string& id);
    bool isOpen(const std::string& id) const;
    // The open window; nullptr when it is not open.
    QWidget* window(const std::string& id) const;
    // Saves now the frames of the open windows that keep theirs (the
    // application quits with them open).
    void saveFrames();

    // Called as a window closes, before it is forgotten (a hotkey field
    // recording in that window abandons its recording).
    std::function<void(const std::string& id, QWidget* window)> willClose;

private:
    class WindowWatch;
    QWidget* build(const std::string& id, const WindowDescription& description);
    void closed(const std::string& id, QWidget* window);
    // The window came to rest after a move or resize.
    void rested(const std::string& id, QWidget* window);
    void saveFrame(const WindowDescription& description, QWidget* window);
    void restoreFrame(const WindowDescription& description, QWidget* window);

    kit::AppWindows& appWindows_;
    DefaultsStore& defaults_;
    bool attached_ = false;
    std::map<std::string, WindowDescription> descriptions_;
    std::map<std::string, QPointer<QWidget>> windows_;
};

} // namespace orvane::windows

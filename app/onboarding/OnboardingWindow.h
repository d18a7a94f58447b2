#pragma once

// The first-run window's content: the guide over the root model, with its
// view-model living as long as the content.

#include <QWidget>
#include <functional>
#include <memory>

namespace orvane {

class AppModel;

namespace OnboardingWindow {

// `close` is called, after the current event, once the user finished the guide.
std::unique_ptr<QWidget> makeContent(AppModel& app, std::function<void()> close);

} // namespace OnboardingWindow
} // namespace orvane

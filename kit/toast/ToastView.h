#pragma once

// The notice of a toast: an icon, a bold title and an optional grey detail
// on a dark rounded plate, sized to its content.

#include <QWidget>
#include <optional>
#include <string>

namespace orvane::kit::ToastView {

QWidget* make(const std::string& title, const std::optional<std::string>& detail, const std::string& symbol,
    QWidget* parent = nullptr);

} // namespace orvane::kit::ToastView

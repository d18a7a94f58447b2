#pragma once

// A window's Qt Quick content in a widget, so that the window manager hosts
// it like any other: a QQuickWidget with an engine of its own (gone with the
// widget), showing one QML component made with the given initial properties
// (required properties included).

#include <QQuickWidget>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <memory>

namespace orvane::kit {

struct QuickContent {
    std::unique_ptr<QQuickWidget> widget;
    // What went wrong while loading; empty when the component is shown.
    QString errors;
};

// Prepares Qt Quick on first use (QuickSetup::prepare); the root item follows
// the widget's size. Errors are logged and returned; the widget then stays empty.
QuickContent makeQuickContent(const QUrl& component, const QVariantMap& properties);

} // namespace orvane::kit

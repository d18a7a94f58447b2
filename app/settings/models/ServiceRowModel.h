#pragma once

// One row of the models page: a name, a one-line description, a coloured
// status and a small action, with a details area under it for rows that have
// one. At most one row of the page is open: the one whose id the settings
// window's state holds. Speech engines and language-model providers derive
// their rows from this one. QtCore only; main thread only.

#include <optional>
#include <string>

#include <QObject>
#include <QString>

#include "app/settings/models/ServiceStatus.h"
#include "app/uistate/SettingsUIState.h"

namespace orvane {

namespace ServiceRows {

// The open row after a tap on a row's header.
std::optional<std::string> afterTap(const std::optional<std::string>& open, const std::string& rowID, bool hasDetails);

} // namespace ServiceRows

namespace settings {

class ServiceRowModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString rowID READ rowID CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString detail READ detail CONSTANT)
    Q_PROPERTY(bool hasDetails READ hasDetails CONSTANT)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    // "ok", "warn" or "off"
    Q_PROPERTY(QString statusTone READ statusTone NOTIFY changed)
    Q_PROPERTY(QString statusSymbol READ statusSymbol NOTIFY changed)

public:
    ~ServiceRowModel() override = default;

    QString rowID() const { return QString::fromStdString(rowID_); }
    QString title() const { return QString::fromStdString(title_); }
    QString detail() const { return QString::fromStdString(detail_); }
    bool hasDetails() const { return hasDetails_; }
    bool isOpen() const;
    QString statusText() const;
    QString statusTone() const;
    QString statusSymbol() const;
    virtual ServiceStatus status() const = 0;

    // A tap on the header: opens a closed row with details, closes an open one.
    Q_INVOKABLE void toggle();
    // The "Добавить ключ" button: opens the row, never closes it.
    Q_INVOKABLE void open();
    // Something the row shows may have changed.
    void refresh() { emit changed(); }

signals:
    void changed();

protected:
    ServiceRowModel(ui::SettingsUIState& ui, std::string rowID, std::string title, std::string detail, bool hasDetails,
        QObject* parent);

    ui::SettingsUIState& ui_;

private:
    std::string rowID_;
    std::string title_;
    std::string detail_;
    bool hasDetails_;
};

} // namespace settings
} // namespace orvane

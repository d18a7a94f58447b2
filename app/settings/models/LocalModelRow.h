#pragma once

// The row of one on-device speech engine: a radio dot that makes it the
// active engine, its name with the recommendation badge and size, what it is
// best for, its status (or the setup bar while it downloads or prepares) and
// the buttons that fit the status. Rules in `LocalModelRow`, the view-model in
// `LocalModelRowModel`. Used on the models page's setup and by the onboarding.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>
#include <QString>
#include <QVariantList>

#include "app/settings/models/ModelSetupBar.h"
#include "app/settings/models/ServiceStatus.h"
#include "core/settings/SettingsStore.h"
#include "engines/manager/ModelManager.h"

namespace orvane {

namespace LocalModelRow {

// What stands under the name: a label with a symbol, a bare text, or the bar.
struct StatusLine {
    enum class Kind { label, text, setupBar };
    Kind kind = Kind::label;
    std::string text;
    std::string symbol; // labels only
    settings::Tone tone = settings::Tone::off;

    friend bool operator==(const StatusLine&, const StatusLine&) = default;
};

enum class Action { activate, download, remove };

struct Button {
    Action action = Action::download;
    std::string title;  // empty for the trash, which shows its symbol
    std::string symbol; // "trash" for the trash
    std::string tooltip;
    bool prominent = false;
    bool destructive = false;

    friend bool operator==(const Button&, const Button&) = default;
};

StatusLine statusLine(const ModelManager::Status& status);
std::vector<Button> actions(const ModelManager::Status& status, bool active, std::string_view engineID);
// The dot makes the engine active only while it can be used.
bool dotClickable(const ModelManager::Status& status);
// The default engine of fresh settings carries "рекомендуем", whatever the user chose.
bool isRecommended(std::string_view engineID);

} // namespace LocalModelRow

namespace settings {

class LocalModelRowModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString engineID READ engineID CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString bestFor READ bestFor CONSTANT)
    Q_PROPERTY(QString sizeText READ sizeText CONSTANT)
    Q_PROPERTY(bool recommended READ recommended CONSTANT)
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(bool dotClickable READ dotClickable NOTIFY changed)
    // "label", "text" or "setupBar"
    Q_PROPERTY(QString statusKind READ statusKind NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString statusSymbol READ statusSymbol NOTIFY changed)
    // "ok", "warn" or "off"
    Q_PROPERTY(QString statusTone READ statusTone NOTIFY changed)
    // The full setup bar; shown while statusKind is "setupBar".
    Q_PROPERTY(QObject* setupBar READ setupBar CONSTANT)
    // [{action: "activate"|"download"|"remove", title, symbol, tooltip, prominent, destructive}]
    Q_PROPERTY(QVariantList buttons READ buttons NOTIFY changed)

public:
    LocalModelRowModel(SettingsStore& settings, ModelManager& models, EngineInfo entry, std::function<double()> now,
        QObject* parent = nullptr);
    ~LocalModelRowModel() override;

    QString engineID() const;
    QString name() const;
    QString bestFor() const;
    QString sizeText() const;
    bool recommended() const;
    bool active() const;
    bool dotClickable() const;
    QString statusKind() const;
    QString statusText() const;
    QString statusSymbol() const;
    QString statusTone() const;
    QObject* setupBar() { return &setupBar_; }
    QVariantList buttons() const;

    // Makes the engine the active one: one write of the settings.
    Q_INVOKABLE void activate();
    Q_INVOKABLE void download();
    Q_INVOKABLE void remove();
    // A button of `buttons` by its action name; the dot calls "activate"
    // only while it is clickable.
    Q_INVOKABLE void trigger(const QString& action);
    Q_INVOKABLE void clickDot();

signals:
    void changed();

private:
    ModelManager::Status status() const;
    LocalModelRow::StatusLine line() const;

    SettingsStore& settings_;
    ModelManager& models_;
    EngineInfo entry_;
    ModelSetupBarModel setupBar_;
    ModelManager::ObserverId modelsObserver_;
    SettingsStore::ObserverId settingsObserver_;
};

} // namespace settings
} // namespace orvane

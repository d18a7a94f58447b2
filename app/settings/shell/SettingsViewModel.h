#pragma once

// The view-model of the settings window: the section shown with its page
// (component and view-model), the history and the sidebar's search over the
// navigation state that outlives the window (app.ui().settings.navigation),
// the sidebar's sections and the search results, the window title, and the
// health problem of the footer. Page view-models are made when their section
// is first shown and live as long as this object. Main thread only.

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <map>
#include <memory>

#include "app/settings/pages/PageRegistry.h"
#include "app/settings/shell/SettingsSearchTable.h"
#include "app/uistate/SettingsSection.h"

namespace orvane {
class AppModel;
}

namespace orvane::settings {

class SettingsViewModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString currentSection READ currentSection NOTIFY currentChanged)
    Q_PROPERTY(QString sectionTitle READ sectionTitle NOTIFY currentChanged)
    Q_PROPERTY(QUrl pageComponent READ pageComponent NOTIFY currentChanged)
    Q_PROPERTY(QObject* pageModel READ pageModel NOTIFY currentChanged)
    Q_PROPERTY(QString windowTitle READ windowTitle NOTIFY stateChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY stateChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY stateChanged)
    // The current section's raw value while nothing is searched; empty otherwise.
    Q_PROPERTY(QString selection READ selection NOTIFY stateChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY stateChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY stateChanged)
    // Blocks of { id, title, symbol, tint } the sidebar lists now.
    Q_PROPERTY(QVariantList sidebar READ sidebar NOTIFY stateChanged)
    // While searching: groups { id, title, symbol, tint, items: [{ title, subtitle }] }.
    Q_PROPERTY(QVariantList results READ results NOTIFY stateChanged)
    // The first thing that keeps dictation from working; empty when none.
    Q_PROPERTY(QString healthProblem READ healthProblem NOTIFY healthChanged)
    // The shell's own texts: searchPrompt, search, back, forward, show, version, noResults.
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY stateChanged)

public:
    // The kit's page for sections nobody registered.
    static const QUrl emptyPage;

    SettingsViewModel(AppModel& app, const PageRegistry& pages, QObject* parent = nullptr);
    ~SettingsViewModel() override;

    QString currentSection() const;
    QString sectionTitle() const;
    QUrl pageComponent() const;
    QObject* pageModel();
    QString windowTitle() const;
    QString query() const;
    void setQuery(const QString& query);
    bool searching() const;
    QString selection() const;
    bool canGoBack() const;
    bool canGoForward() const;
    QVariantList sidebar() const;
    QVariantList results() const;
    QString healthProblem() const;
    QVariantMap texts() const;

    // Goes to the section with this raw value ("general", …); others do nothing.
    Q_INVOKABLE void go(const QString& section);
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void goForward();
    // The footer: opens what fixes the health problem.
    Q_INVOKABLE void fixHealthProblem();

signals:
    void currentChanged();
    void stateChanged();
    void healthChanged();

private:
    ui::SettingsSection current() const;
    QString effectiveQuery() const;
    // The settings the pages show that match the (trimmed) query.
    std::vector<SearchItem> found(const QString& query) const;

    AppModel& app_;
    const PageRegistry& pages_;
    PageServices services_;
    std::map<ui::SettingsSection, std::unique_ptr<QObject>> pageModels_;
    int navigationObserver_ = 0;
    int appObserver_ = 0;
    int modelsObserver_ = 0;
    int settingsObserver_ = 0;
};

} // namespace orvane::settings

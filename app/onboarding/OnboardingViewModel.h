#pragma once

// What the first-run window binds to: the guide's steps and where the user
// is, each page's texts and choices, and the writes the pages make. Reads the
// one settings document, the permission monitor and the model manager, and
// follows their changes. QtCore only; main thread only.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

namespace orvane {

class AppModel;

class OnboardingViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList steps READ steps NOTIFY flowChanged)
    Q_PROPERTY(int stepIndex READ stepIndex NOTIFY flowChanged)
    Q_PROPERTY(QString page READ page NOTIFY flowChanged)
    Q_PROPERTY(bool showsBack READ showsBack NOTIFY flowChanged)
    Q_PROPERTY(bool isLast READ isLast NOTIFY flowChanged)
    Q_PROPERTY(bool canGoNext READ canGoNext NOTIFY flowChanged)
    Q_PROPERTY(QString counterText READ counterText NOTIFY flowChanged)
    Q_PROPERTY(QString nextTitle READ nextTitle NOTIFY flowChanged)

    Q_PROPERTY(QString reportsTitle READ reportsTitle CONSTANT)
    Q_PROPERTY(QString reportsExplanation READ reportsExplanation CONSTANT)
    Q_PROPERTY(bool sendErrorReports READ sendErrorReports WRITE setSendErrorReports NOTIFY settingsChanged)

    Q_PROPERTY(QVariantList permissionRows READ permissionRows NOTIFY permissionsChanged)

    Q_PROPERTY(QString modelSubtitle READ modelSubtitle NOTIFY modelsChanged)
    // One row per on-device engine, in catalog order.
    Q_PROPERTY(QVariantList modelRows READ modelRows CONSTANT)

    Q_PROPERTY(QStringList pillStyleTitles READ pillStyleTitles CONSTANT)
    Q_PROPERTY(int pillStyle READ pillStyle WRITE setPillStyle NOTIFY settingsChanged)
    Q_PROPERTY(QStringList pillStyleNames READ pillStyleNames CONSTANT)
    Q_PROPERTY(QStringList anchorTitles READ anchorTitles CONSTANT)
    Q_PROPERTY(QStringList anchorNames READ anchorNames CONSTANT)
    Q_PROPERTY(int anchor READ anchor WRITE setAnchor NOTIFY settingsChanged)

    Q_PROPERTY(QObject* mainHotkey READ mainHotkey CONSTANT)
    Q_PROPERTY(QString hotkeySubtitle READ hotkeySubtitle NOTIFY settingsChanged)
    Q_PROPERTY(QString hotkeyFooter READ hotkeyFooter NOTIFY settingsChanged)
    Q_PROPERTY(QStringList recordingStyleTitles READ recordingStyleTitles CONSTANT)
    Q_PROPERTY(int recordingStyle READ recordingStyle WRITE setRecordingStyle NOTIFY settingsChanged)
    Q_PROPERTY(QStringList languageTitles READ languageTitles NOTIFY settingsChanged)
    Q_PROPERTY(int language READ language WRITE setLanguage NOTIFY settingsChanged)
    Q_PROPERTY(QString testText READ testText WRITE setTestText NOTIFY testTextChanged)

public:
    // `finished` closes the window; it runs after the guide stored its end.
    OnboardingViewModel(AppModel& app, std::function<void()> finished, QObject* parent = nullptr);
    ~OnboardingViewModel() override;

    QVariantList steps() const;
    int stepIndex() const;
    QString page() const;
    bool showsBack() const;
    bool isLast() const;
    bool canGoNext() const;
    QString counterText() const;
    QString nextTitle() const;

    QString reportsTitle() const;
    QString reportsExplanation() const;
    bool sendErrorReports() const;
    void setSendErrorReports(bool on);

    QVariantList permissionRows() const;
    QString modelSubtitle() const;
    QVariantList modelRows() const;

    QStringList pillStyleTitles() const;
    int pillStyle() const;
    void setPillStyle(int index);
    // The stored names of the styles and anchors, in the order of the titles.
    QStringList pillStyleNames() const;
    QStringList anchorTitles() const;
    QStringList anchorNames() const;
    int anchor() const;
    void setAnchor(int index);

    // The field that records the dictation hotkey.
    QObject* mainHotkey() const;
    QString hotkeySubtitle() const;
    QString hotkeyFooter() const;
    QStringList recordingStyleTitles() const;
    int recordingStyle() const;
    void setRecordingStyle(int index);
    QStringList languageTitles() const;
    int language() const;
    void setLanguage(int index);
    QString testText() const;
    void setTestText(const QString& text);

    // The window's content came up: refreshes the permissions and, the first
    // time ever, records that the report question was shown.
    Q_INVOKABLE void appeared();
    // A step of the sidebar; only reached steps open.
    Q_INVOKABLE void open(int step);
    Q_INVOKABLE void back();
    // "Далее" moves on; on the last step "Готово" ends the guide.
    Q_INVOKABLE void next();
    Q_INVOKABLE void refreshPermissions();
    Q_INVOKABLE void requestPermission(const QString& id);
    // The model page came up: asks the engines for fresh states.
    Q_INVOKABLE void modelPageShown();

signals:
    void flowChanged();
    void settingsChanged();
    void permissionsChanged();
    void modelsChanged();
    void testTextChanged();

private:
    void finish();

    AppModel& app_;
    std::function<void()> finished_;
    struct Subscriptions;
    std::unique_ptr<Subscriptions> subscriptions_;
    std::unique_ptr<QObject> mainHotkey_;
    std::vector<std::unique_ptr<QObject>> modelRows_;
};

} // namespace orvane

/*
 * Holds the gallery page's state behind properties that share a single changed signal, and its
 * invokable setters let QML write them back. Tests read and set the public counters, the refusal
 * switch and the press list directly.
 */
#pragma once

// The test double behind the kit's gallery page: it keeps what the controls
// report and can refuse a change, as a page's view-model would.

#include <QObject>
#include <QStringList>
#include <QVariantList>

namespace orvane::test {

class GalleryModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool flag READ flag NOTIFY changed)
    Q_PROPERTY(bool chipOn READ chipOn NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString choice READ choice NOTIFY changed)
    Q_PROPERTY(QString choiceTitle READ choiceTitle NOTIFY changed)
    Q_PROPERTY(QVariantList choices READ choices CONSTANT)

public:
    bool flag() const { return flag_; }
    bool chipOn() const { return chipOn_; }
    QString text() const { return text_; }
    QString choice() const { return choice_; }
    // Looks up the current value among the choices and returns its title, e.g. "en" gives the
    // second entry's title. A value that is not listed is returned as it stands.
    QString choiceTitle() const
    {
        for (const QVariant& option : choices())
            if (option.toMap().value("value").toString() == choice_)
                return option.toMap().value("title").toString();
        return choice_;
    }
    QVariantList choices() const
    {
        return {QVariantMap{{"value", "ru"}, {"title", "Русский"}}, QVariantMap{{"value", "en"}, {"title", "Английский"}},
            QVariantMap{{"value", "auto"}, {"title", "Автоматически"}}};
    }

    // Counts and signals even when refusing, so the view reads the unchanged flag back and shows
    // it again.
    Q_INVOKABLE void setFlag(bool on)
    {
        ++flagRequests;
        if (!refuseFlag)
            flag_ = on;
        emit changed();
    }
    Q_INVOKABLE void setChipOn(bool on)
    {
        chipOn_ = on;
        emit changed();
    }
    Q_INVOKABLE void setText(const QString& text)
    {
        text_ = text;
        emit changed();
    }
    Q_INVOKABLE void setChoice(const QString& choice)
    {
        choice_ = choice;
        emit changed();
    }
    // Only records the name and emits nothing, since no property changes.
    Q_INVOKABLE void press(const QString& button) { pressed << button; }

    bool refuseFlag = false;
    int flagRequests = 0;
    QStringList pressed;

signals:
    void changed();

private:
    bool flag_ = false;
    bool chipOn_ = false;
    QString text_;
    QString choice_ = "ru";
};

} // namespace orvane::test

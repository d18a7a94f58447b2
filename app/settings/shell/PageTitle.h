#pragma once

// The view-model of a section without a page of its own: its title.

#include <QObject>
#include <QString>

namespace orvane::settings {

class PageTitle final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)

public:
    explicit PageTitle(QString title, QObject* parent = nullptr)
        : QObject(parent)
        , title_(std::move(title))
    {
    }
    QString title() const { return title_; }

private:
    QString title_;
};

} // namespace orvane::settings

#pragma once

// QML: a still recording pill at full size, drawn by the overlay's own view
// (seven seconds in, a level meter, two modes to choose from) in the pill
// style named by `pillStyle`. It takes no clicks and runs no timer.

#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace orvane::overlay {
class OverlayModel;
class OverlayView;
} // namespace orvane::overlay

namespace orvane::settings {

class PillDemo : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // The stored name of the pill style; any other text draws the plain style.
    Q_PROPERTY(QString pillStyle READ pillStyle WRITE setPillStyle NOTIFY pillStyleChanged)

public:
    explicit PillDemo(QQuickItem* parent = nullptr);
    ~PillDemo() override;

    QString pillStyle() const { return pillStyle_; }
    void setPillStyle(const QString& style);
    void paint(QPainter* painter) override;

signals:
    void pillStyleChanged();

private:
    void build();

    QString pillStyle_ = QStringLiteral("plain");
    std::unique_ptr<overlay::OverlayModel> model_;
    std::unique_ptr<overlay::OverlayView> view_;
};

} // namespace orvane::settings

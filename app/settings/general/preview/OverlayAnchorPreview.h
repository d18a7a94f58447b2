#pragma once

// QML: a tiny window with lines of text showing where the recording pill is
// placed for one anchor ("caret", "mouse" or "bottomCenter"), 150 × 88. It
// takes no clicks, so a tile around it receives them.

#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orvane::settings {

class OverlayAnchorPreview : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // The stored name of the anchor; any other text draws the caret picture.
    Q_PROPERTY(QString anchor READ anchor WRITE setAnchor NOTIFY anchorChanged)

public:
    explicit OverlayAnchorPreview(QQuickItem* parent = nullptr);

    QString anchor() const { return anchor_; }
    void setAnchor(const QString& anchor);
    void paint(QPainter* painter) override;

signals:
    void anchorChanged();

private:
    QString anchor_ = QStringLiteral("caret");
};

} // namespace orvane::settings

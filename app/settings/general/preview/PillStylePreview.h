#pragma once

// QML: the miniature recording pill of one pill style ("plain" or "pencil"),
// 133 × 28. It takes no clicks, so a tile around it receives them.

#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orvane::settings {

class PillStylePreview : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // The stored name of the pill style; any other text draws the plain style.
    Q_PROPERTY(QString pillStyle READ pillStyle WRITE setPillStyle NOTIFY pillStyleChanged)

public:
    explicit PillStylePreview(QQuickItem* parent = nullptr);

    QString pillStyle() const { return pillStyle_; }
    void setPillStyle(const QString& style);
    void paint(QPainter* painter) override;

signals:
    void pillStyleChanged();

private:
    QString pillStyle_ = QStringLiteral("plain");
};

} // namespace orvane::settings

/*
 * Builds a toast's content: a dark rounded plate holding a tinted glyph, and beside it a column
 * with a white title and, for a non-empty detail, a wrapped grey detail line. The plate is sized
 * to its contents before it is returned, because Toast::show reads its size to build the panel and
 * only then moves it into that panel.
 */
#include "kit/toast/ToastView.h"

#include "kit/toast/ToastRules.h"

#include <QBitmap>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

namespace orvane::kit::ToastView {

namespace {

// The plate: dark, rounded, masked (there is no compositor to blend corners).
class Plate : public QWidget {
public:
    explicit Plate(QWidget* parent)
        : QWidget(parent)
    {
    }

protected:
    // The fill is slightly translucent (alpha 235). The pixels outside the rounded rectangle are
    // cut away by the mask rather than blended.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(30, 30, 32, 235));
        painter.drawRoundedRect(rect(), radius(), radius());
    }
    // The mask is redrawn on every resize so that it matches the current size. Pixels painted
    // color1 stay, and color0 pixels are removed.
    void resizeEvent(QResizeEvent*) override
    {
        QBitmap mask(size());
        mask.fill(Qt::color0);
        QPainter painter(&mask);
        painter.setBrush(Qt::color1);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(rect(), radius(), radius());
        setMask(mask);
    }

private:
    // Half the height caps the radius, so a plate shorter than 24 pixels becomes a pill, while
    // taller plates keep a radius of 12.
    double radius() const { return std::min(height() * 0.5, 12.0); }
};

} // namespace

QWidget* make(
    const std::string& title, const std::optional<std::string>& detail, const std::string& symbol, QWidget* parent)
{
    auto* plate = new Plate(parent);
    plate->setObjectName("toast");
    auto* row = new QHBoxLayout(plate);
    row->setSpacing(10);
    row->setContentsMargins(14, 10, 16, 10);

    auto* icon = new QLabel(QString::fromStdString(ToastRules::glyph(symbol)), plate);
    icon->setObjectName("toastIcon");
    QFont iconFont = icon->font();
    iconFont.setPointSize(18);
    iconFont.setWeight(QFont::DemiBold);
    icon->setFont(iconFont);
    // Warning-like symbol names are tinted orange and all others green, as
    // ToastRules::isWarningSymbol decides.
    const QColor tint = ToastRules::isWarningSymbol(symbol) ? QColor(255, 149, 0) : QColor(52, 199, 89);
    icon->setStyleSheet(QString("color: %1;").arg(tint.name()));
    row->addWidget(icon, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout();
    column->setSpacing(2);
    auto* titleLabel = new QLabel(QString::fromStdString(title), plate);
    titleLabel->setObjectName("toastTitle");
    QFont titleFont = titleLabel->font();
    titleFont.setPointSize(13);
    titleFont.setWeight(QFont::DemiBold);
    titleLabel->setFont(titleFont);
    titleLabel->setStyleSheet("color: white;");
    column->addWidget(titleLabel);
    // An engaged but empty detail adds no label, so no toastDetail child exists for it, just as
    // for a missing detail.
    if (detail && !detail->empty()) {
        auto* detailLabel = new QLabel(QString::fromStdString(*detail), plate);
        detailLabel->setObjectName("toastDetail");
        detailLabel->setWordWrap(true);
        // A detail longer than its four lines is cut at the bottom, never drawn over the title.
        detailLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The width cap is what makes a long detail wrap instead of widening the plate.
        detailLabel->setMaximumWidth(320);
        QFont detailFont = detailLabel->font();
        detailFont.setPointSize(11);
        detailLabel->setFont(detailFont);
        detailLabel->setStyleSheet("color: rgba(235, 235, 245, 0.6);");
        // At most four lines.
        detailLabel->setMaximumHeight(QFontMetrics(detailFont).lineSpacing() * 4);
        column->addWidget(detailLabel);
    }
    row->addLayout(column);
    plate->adjustSize();
    // Resizing to the size hint sets the size that the caller reads with size() before the plate
    // is placed in its panel.
    plate->resize(plate->sizeHint());
    return plate;
}

} // namespace orvane::kit::ToastView

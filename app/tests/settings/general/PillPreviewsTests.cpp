/*
 * Checks the settings page's pill previews two ways: the layout functions are compared against
 * fixed rectangles, and the paint functions are run onto grey images that are saved as artefacts
 * and then probed pixel by pixel. Each drawing goes through blank, which makes an image at three
 * pixels per unit, so every probe point is given in logical units and scaled by 3 before reading.
 * A probe that still shows the fill grey 128, 128, 128 means nothing was painted there.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

#include "app/overlay/PillStyle.h"
#include "app/settings/general/preview/PillPreviews.h"
#include "kit/tests/support/QuickTestWindow.h"

namespace orvane::settings {
namespace {

namespace P = PillPreviews;

void application()
{
    // Each drawing helper calls this first, so painting does not depend on which test happened to
    // run before.
    test::prepareQuickTests();
}

QImage blank(QSizeF size)
{
    // The image holds three device pixels per logical unit, so a frame of w by h units becomes 3w
    // by 3h pixels. The grey fill is the background that differsFromBackground compares against.
    QImage image((size * 3).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(3);
    image.fill(QColor(128, 128, 128));
    return image;
}

QImage drawStyle(PillStyleID id)
{
    application();
    QImage image = blank(P::styleFrame);
    QPainter painter(&image);
    // The style is painted into a rectangle at the origin that is exactly the frame's size, so the
    // probe points below are plain frame coordinates.
    P::paintStyle(painter, overlay::PillStyle::forID(id), QRectF(QPointF(0, 0), P::styleFrame));
    return image;
}

QImage drawAnchor(OverlayAnchor anchor)
{
    application();
    QImage image = blank(P::anchorFrame);
    QPainter painter(&image);
    // The anchor picture is drawn from the origin, like the layouts tested below, so their
    // rectangles double as probe positions.
    P::paintAnchor(painter, anchor, QPointF(0, 0));
    return image;
}

void save(const QImage& image, const QString& name)
{
    // Pictures land in a settings folder under the artefacts folder, which mkpath creates if it is
    // absent, so they can be looked at after a run.
    QDir dir(QString::fromStdString((test::artefactsFolder() / "settings").string()));
    dir.mkpath(QStringLiteral("."));
    image.save(dir.filePath(name));
}

bool differsFromBackground(const QImage& image, QPointF point)
{
    // Scales the logical point by the ratio 3 and rounds it to a pixel: (66, 14) reads pixel (198,
    // 42), and (0.5, 0.5) reads pixel (2, 2).
    return image.pixelColor((point * 3).toPoint()) != QColor(128, 128, 128);
}

TEST(PillPreviews, BothStylesShareTheLayoutNumbers)
{
    const auto plain = P::styleLayout(overlay::PillStyle::forID(PillStyleID::plain));
    const auto pencil = P::styleLayout(overlay::PillStyle::forID(PillStyleID::pencil));
    EXPECT_EQ(plain.pill, QRectF(0, 0, 190, 38));
    EXPECT_EQ(pencil.pill, plain.pill);
    // Both buttons are 26 square with top 6, leaving 6 above and below in the 38-high pill. 158 +
    // 26 = 184 is 6 short of 190, and 124 + 26 = 150 is 8 short of 158.
    EXPECT_EQ(plain.confirmButton, QRectF(158, 6, 26, 26)) << "6 from the trailing edge";
    EXPECT_EQ(plain.pauseButton, QRectF(124, 6, 26, 26)) << "8 before the confirm button";
    EXPECT_EQ(pencil.confirmButton, plain.confirmButton);
    EXPECT_EQ(pencil.pauseButton, plain.pauseButton);
    EXPECT_EQ(plain.dot.left(), 12);
    EXPECT_EQ(pencil.dot.left(), 12);
    EXPECT_EQ(plain.waveform.left(), plain.dot.right() + 8);
    EXPECT_EQ(pencil.waveform.left(), pencil.dot.right() + 8);
    // The preview pill is drawn scaled, and its width times the scale must match the frame width
    // exactly, so it neither overflows nor leaves a side margin.
    EXPECT_DOUBLE_EQ(P::stylePillWidth * P::styleScale, P::styleFrame.width());
}

TEST(PillPreviews, TheTwoStylesDrawDifferently)
{
    const QImage plain = drawStyle(PillStyleID::plain);
    const QImage pencil = drawStyle(PillStyleID::pencil);
    save(plain, QStringLiteral("settings-pill-preview-plain.png"));
    save(pencil, QStringLiteral("settings-pill-preview-pencil.png"));
    // Comparing whole images only shows that the styles differ somewhere. The two probes then pin
    // down that paint lands inside the pill and not in the frame's top-left corner.
    EXPECT_NE(plain, pencil);
    // The pill fills the middle of the frame; the frame's corners stay clear.
    EXPECT_TRUE(differsFromBackground(plain, {66, 14}));
    EXPECT_FALSE(differsFromBackground(plain, {0.5, 0.5}));
}

TEST(PillPreviews, AnchorPicturesPlaceThePillByAnchor)
{
    const auto caret = P::anchorLayout(OverlayAnchor::caret);
    const auto mouse = P::anchorLayout(OverlayAnchor::mouse);
    const auto bottom = P::anchorLayout(OverlayAnchor::bottomCenter);
    // The mini pill is 34 by 11 and sits above the caret. Its bottom at 35 leaves 6.5 before the
    // caret's top at 41.5, and its centre x of 84 is the caret's left edge.
    EXPECT_EQ(caret.caret, QRectF(84, 41.5, 1.5, 10));
    EXPECT_EQ(caret.miniPill, QRectF(67, 24, 34, 11));
    EXPECT_FALSE(caret.pointer);
    EXPECT_EQ(mouse.miniPill, QRectF(86, 36, 34, 11));
    // For the mouse, the pill's bottom at 47 is 3 above the pointer tip at (104, 50), and its span
    // from 86 to 120 covers the tip's x.
    EXPECT_EQ(mouse.pointer, QPointF(104, 50));
    EXPECT_FALSE(mouse.caret);
    // Centre x is 58 + 17 = 75 and the bottom is 67 + 11 = 78; with the message's claim, this puts
    // the frame at 150 wide and 88 high.
    EXPECT_EQ(bottom.miniPill, QRectF(58, 67, 34, 11)) << "centred, 10 above the bottom edge";
    EXPECT_FALSE(bottom.caret);
    EXPECT_FALSE(bottom.pointer);

    // The text lines all start at x 18, sit 11 apart from y 34, are 5 high each, and differ only
    // in width.
    const auto lines = P::anchorTextLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], QRectF(18, 34, 93.5, 5));
    EXPECT_EQ(lines[1], QRectF(18, 45, 66, 5));
    EXPECT_EQ(lines[2], QRectF(18, 56, 82.5, 5));
}

TEST(PillPreviews, AnchorPicturesDrawOnlyTheirOwnMarks)
{
    const QImage caret = drawAnchor(OverlayAnchor::caret);
    const QImage mouse = drawAnchor(OverlayAnchor::mouse);
    const QImage bottom = drawAnchor(OverlayAnchor::bottomCenter);
    save(caret, QStringLiteral("settings-anchor-preview-caret.png"));
    save(mouse, QStringLiteral("settings-anchor-preview-mouse.png"));
    save(bottom, QStringLiteral("settings-anchor-preview-bottom.png"));
    // bottomPill is the centre of the bottom mini pill (58 + 17, 67 + 5.5). caretMark is the
    // middle of the caret's width at 84 + 0.75. pointerMark lies below and right of the pointer
    // tip at (104, 50). Each probe therefore lands only on the mark of its own anchor.
    const QPointF bottomPill(75, 72.5);
    const QPointF caretMark(84.75, 50);
    const QPointF pointerMark(106, 58);
    EXPECT_TRUE(differsFromBackground(bottom, bottomPill));
    EXPECT_FALSE(differsFromBackground(caret, bottomPill));
    EXPECT_FALSE(differsFromBackground(mouse, bottomPill));
    EXPECT_TRUE(differsFromBackground(caret, caretMark));
    EXPECT_FALSE(differsFromBackground(bottom, caretMark));
    EXPECT_TRUE(differsFromBackground(mouse, pointerMark));
    EXPECT_FALSE(differsFromBackground(bottom, pointerMark));
    EXPECT_FALSE(differsFromBackground(caret, pointerMark));
}

} // namespace
} // namespace orvane::settings

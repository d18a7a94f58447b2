#pragma once

// The application's overlay as it stands on the private desktop, held against
// what the application's own overlay view draws for a card: whether the
// screen shows that card (its message, its buttons), and where on the screen
// a button of it is, for a click through XTest. The test process draws with
// Qt on the same display, fonts and style as the application.

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

#include <QImage>
#include <QPoint>
#include <QRect>

namespace orvane::e2e {

class OverlayCard {
public:
    // An error card with this message, with or without the retry button.
    static OverlayCard error(const std::string& message, bool canRetry);

    // Where the overlay window of process `pid` stands on the screen; none
    // while it shows nothing.
    static std::optional<QRect> overlayWindow(pid_t pid);
    // The screen inside `area`, as the user sees it.
    static QImage screen(const QRect& area);

    // Whether the overlay window of `pid` shows this card, within `seconds`
    // (an error card shakes before it settles).
    bool isShownBy(pid_t pid, double seconds) const;
    // The share of the card's pixels that differ from what `pid` shows now.
    double differenceFrom(pid_t pid) const;
    // The screen point at the middle of the retry button of this card as
    // `pid` shows it.
    std::optional<QPoint> retryButton(pid_t pid) const;

    // The Qt application the cards are drawn with; made on first use on the
    // desktop's display (or by startDrawing), ended before the desktop stops.
    static void startDrawing();
    static void endDrawing();

private:
    OverlayCard(std::string message, bool canRetry);

    std::string message_;
    bool canRetry_ = false;
};

} // namespace orvane::e2e

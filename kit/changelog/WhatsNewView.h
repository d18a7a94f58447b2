#pragma once

// The content of the release-notes window: a heading, the releases in a
// scroll area (or "Nothing here yet."), a divider and the "Got It" button.

#include "core/changelog/Changelog.h"

#include <QWidget>

#include <functional>
#include <vector>

class QPushButton;
class QTextDocument;

namespace orvane {

class WhatsNewView : public QWidget {
    Q_OBJECT

public:
    WhatsNewView(const QString& title, std::vector<Changelog::Release> releases, std::function<void()> onClose,
        QWidget* parent = nullptr);

    QPushButton* gotItButton() const { return gotIt_; }

    // Fills the document with one item's inline Markdown (bold, italic, code
    // spans, links, strike-through); block syntax stays literal. Text that does
    // not read as one plain paragraph, and text too long or too full of marks
    // to format quickly, is shown as it is, without formatting.
    static void renderMarkdown(QTextDocument& document, const QString& item);

private:
    QWidget* release(const Changelog::Release& release);

    QPushButton* gotIt_ = nullptr;
};

} // namespace orvane

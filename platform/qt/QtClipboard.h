#pragma once

// The desktop clipboard through Qt. Must live on the GUI thread of a running
// QGuiApplication: the contents are served to other applications from its
// event loop.

#include <QObject>

#include <memory>

#include "platform/Clipboard.h"

class QClipboard;
class QMimeData;

namespace orvane {

class QtClipboard final : public QObject, public Clipboard {
    Q_OBJECT
public:
    explicit QtClipboard(QObject* parent = nullptr);

    Snapshot snapshot() override;
    void restore(const Snapshot& snapshot) override;
    std::uint64_t writeTransient(const std::string& text) override;
    std::uint64_t writeText(const std::string& text) override;
    std::uint64_t changeCount() const override { return count_; }
    bool wasFetched() const override { return *fetched_; }
    std::optional<std::string> text() const override;

private:
    std::uint64_t write(QMimeData* data);

    QClipboard* clipboard_;
    std::uint64_t count_ = 0;
    // Set by the contents of the last write when another application asks for them.
    std::shared_ptr<bool> fetched_ = std::make_shared<bool>(false);
};

} // namespace orvane

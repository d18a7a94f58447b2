#pragma once

// One running application per user. The first start listens on a local
// socket that only its user can reach; a later start hands its request (a
// link, a file, or nothing) to it and ends. Requests are accepted only from
// processes of the same user and are checked again on arrival.

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include "app/shell/LaunchRequest.h"

class QLocalServer;
class QLocalSocket;

namespace orvane {

class SingleInstance final : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(const LaunchRequest&)>;

    // "$XDG_RUNTIME_DIR/orvane.socket", or a per-user name in the temporary
    // folder when the runtime folder is not set.
    static QString defaultName();

    // Hands the request to the instance listening on `name`; true when it
    // took it within `timeoutMs`.
    static bool forward(const QString& name, const LaunchRequest& request, int timeoutMs = 3000);

    explicit SingleInstance(Handler handler, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Starts listening; false when another running instance answers there.
    // A socket left behind by an instance that ended is replaced.
    bool listen(const QString& name);

private:
    void accept();
    void read(QLocalSocket* socket);

    Handler handler_;
    QLocalServer* server_ = nullptr;
};

} // namespace orvane

// One instance per user over a real local socket: a second start hands its
// request to the first, a second listener is refused, a socket left by an
// instance that ended is taken over, and a forged message is refused.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>

#include <fstream>
#include <future>
#include <thread>

#include "app/launch/SingleInstance.h"
#include "app/tests/launch/CoreApplicationTest.h"
#include "core/tests/support/TempFolder.h"

namespace orvane {
namespace {

class SingleInstanceTest : public CoreApplicationTest {
protected:
    // Runs the blocking call on a thread while this thread serves the event loop.
    template <typename Work>
    auto whileServing(Work work)
    {
        // std::async with launch::async runs the work on its own thread, so this thread stays free
        // to serve the instance listening on it while the call blocks.
        auto result = std::async(std::launch::async, work);
        QElapsedTimer timer;
        timer.start();
        // Polls without waiting and pumps events in 20 ms slices. After 60 s it stops pumping, and
        // get() below then blocks until the work ends.
        while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && timer.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Rethrows anything the work threw, so a failure inside it fails the test here.
        return result.get();
    }

    // The socket lives in the test's temporary folder, so each test has a name of its own that no
    // other instance uses.
    QString name() const { return QString::fromStdString((folder.path() / "orvane.socket").string()); }

    test::TempFolder folder;
    // The requests handed to a listening instance's handler, in the order they arrived.
    std::vector<LaunchRequest> received;
};

TEST_F(SingleInstanceTest, SecondStartsHandTheirRequestsToTheFirst)
{
    SingleInstance first([this](const LaunchRequest& r) { received.push_back(r); });
    ASSERT_TRUE(first.listen(name()));

    const std::string wav = (folder.path() / "take.wav").string();
    // Puts a real file at the path, so the file request names one that exists.
    std::ofstream(wav) << "RIFF";
    const std::vector<LaunchRequest> sent{
        LaunchRequest::reopen(), LaunchRequest::url("orvane://record"), LaunchRequest::file(wav)};
    for (const auto& request : sent)
        EXPECT_TRUE(whileServing([&] { return SingleInstance::forward(name(), request); }));
    // Equal vectors mean each forward delivered exactly one request, in the order sent.
    EXPECT_EQ(received, sent);

    SingleInstance second([](const LaunchRequest&) {});
    // The second listen may talk to the first over the socket, so it also runs while this thread
    // serves.
    EXPECT_FALSE(whileServing([&] { return second.listen(name()); })) << "one instance per user";
}

TEST_F(SingleInstanceTest, NobodyListeningMeansNoForwardAndALeftOverSocketIsTakenOver)
{
    // With no listener the forward fails, and the short limit keeps that failure quick.
    EXPECT_FALSE(SingleInstance::forward(name(), LaunchRequest::reopen(), 300));
    {
        SingleInstance ended([](const LaunchRequest&) {});
        ASSERT_TRUE(ended.listen(name()));
    }
    // A crashed instance leaves its socket file behind.
    std::ofstream(folder.path() / "orvane.socket") << "";
    SingleInstance next([this](const LaunchRequest& r) { received.push_back(r); });
    // The new instance must take the path over instead of refusing it as taken.
    ASSERT_TRUE(next.listen(name()));
    EXPECT_TRUE(whileServing([&] { return SingleInstance::forward(name(), LaunchRequest::reopen()); }));
    EXPECT_EQ(received, std::vector<LaunchRequest>{LaunchRequest::reopen()});
}

TEST_F(SingleInstanceTest, ForgedMessagesAreRefusedAndReachNobody)
{
    SingleInstance first([this](const LaunchRequest& r) { received.push_back(r); });
    ASSERT_TRUE(first.listen(name()));
    for (const QByteArray& message :
        {QByteArray("file /etc/passwd\n"), QByteArray("url https://example.com\n"), QByteArray("reopen; rm -rf /\n")}) {
        const QByteArray answer = whileServing([&] {
            QLocalSocket socket;
            socket.connectToServer(name());
            if (!socket.waitForConnected(2000))
                return QByteArray("no connection");
            socket.write(message);
            socket.waitForBytesWritten(2000);
            // Waits until a whole line has arrived, or until 2 s pass with no new data.
            while (!socket.canReadLine() && socket.waitForReadyRead(2000))
                ;
            return socket.readLine().trimmed();
        });
        EXPECT_EQ(answer, "refused") << message.toStdString();
    }
    // No refused message may reach the handler.
    EXPECT_TRUE(received.empty());
}

} // namespace
} // namespace orvane

/*
 * A decoy HTTP proxy that listens on the loopback and records every request sent to it. The
 * constructor opens a listener on a port the kernel chooses, plus a pipe, and then starts a thread
 * running serve(). That thread takes one connection at a time: it reads the request head, records
 * the target under the mutex and answers 403. environment() builds the proxy variables that point
 * at the chosen port. The destructor writes to the pipe to end the thread, joins it, and only then
 * closes the descriptors.
 */
#include "tests/e2e/OutsideNetworkTrap.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace orvane::e2e {

namespace {

// The request line's target: "CONNECT host:443 HTTP/1.1" gives "host:443".
std::string targetOf(const std::string& head)
{
    // Only the first line counts. When the head has no CRLF, find gives npos and the whole head is
    // taken.
    const auto line = head.substr(0, head.find("\r\n"));
    const auto from = line.find(' ');
    if (from == std::string::npos)
        return line;
    const auto to = line.find(' ', from + 1);
    return line.substr(from + 1, to == std::string::npos ? std::string::npos : to - from - 1);
}

// Reads the request's head (up to its blank line, a few kilobytes at most,
// for up to five seconds).
std::string readHead(int connection)
{
    std::string head;
    char buffer[1024];
    // Reading ends at the blank line, at 16384 bytes, after 5 s without data, or when the peer
    // closes. Whatever was read so far is returned.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384) {
        pollfd ready{connection, POLLIN, 0};
        if (::poll(&ready, 1, 5000) <= 0)
            break;
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        head.append(buffer, static_cast<std::size_t>(n));
    }
    return head;
}

} // namespace

OutsideNetworkTrap::OutsideNetworkTrap()
{
    // The address is zero-initialised, so its port is 0 and bind takes any free port. getsockname
    // then reads that port back.
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(listener_, 16) != 0
        || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0
        || ::pipe2(wake_, O_CLOEXEC) != 0)
        throw std::runtime_error("the outside-network trap could not listen on the loopback");
    port_ = ntohs(address.sin_port);
    // The thread starts last, so the listener and the pipe already exist when serve first polls
    // them.
    thread_ = std::thread([this] { serve(); });
}

OutsideNetworkTrap::~OutsideNetworkTrap()
{
    // One byte on the pipe makes serve return. The join comes before the closes so that serve
    // never polls a closed descriptor.
    const char stop = 1;
    (void)!::write(wake_[1], &stop, 1);
    thread_.join();
    for (int fd : {listener_, wake_[0], wake_[1]})
        ::close(fd);
}

std::vector<std::pair<std::string, std::string>> OutsideNetworkTrap::environment() const
{
    const std::string proxy = "http://127.0.0.1:" + std::to_string(port_);
    const std::string local = "127.0.0.1,localhost,::1";
    return {{"http_proxy", proxy}, {"https_proxy", proxy}, {"HTTPS_PROXY", proxy}, {"all_proxy", proxy},
        {"ALL_PROXY", proxy}, {"no_proxy", local}, {"NO_PROXY", local}};
}

std::vector<std::string> OutsideNetworkTrap::attempts() const
{
    std::lock_guard lock(mutex_);
    return attempts_;
}

void OutsideNetworkTrap::serve()
{
    while (true) {
        pollfd waiting[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(waiting, 2, -1) < 0)
            continue;
        // The wake pipe is checked first, so a connection still waiting at shutdown is not served.
        if (waiting[1].revents != 0)
            return;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        const std::string head = readHead(connection);
        {
            std::lock_guard lock(mutex_);
            attempts_.push_back(head.empty() ? std::string("(a connection that sent nothing)") : targetOf(head));
        }
        static const std::string refusal
            = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        (void)!::send(connection, refusal.data(), refusal.size(), MSG_NOSIGNAL);
        ::close(connection);
    }
}

} // namespace orvane::e2e

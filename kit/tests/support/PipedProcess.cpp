/*
 * Starts a program on the desktop with two pipes, one feeding its standard input and one carrying
 * its standard output back. tell writes one line, and readLines collects what has arrived without
 * blocking, keeping any unfinished last line in pending_ for the next call.
 */
#include "kit/tests/support/PipedProcess.h"

#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace orvane::test {

PipedProcess::PipedProcess(const HeadlessDesktop& desktop, const std::vector<std::string>& argv)
{
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        throw std::runtime_error("pipe failed");
    }
    try {
        pid_ = desktop.spawn(argv, out[1], in[0]);
    } catch (...) {
        for (int fd : {in[0], in[1], out[0], out[1]})
            ::close(fd);
        throw;
    }
    ::close(in[0]);
    ::close(out[1]);
    // The parent has closed the child's ends, so each side sees end of file once the other side
    // closes.
    in_ = in[1];
    out_ = out[0];
    ::fcntl(out_, F_SETFL, ::fcntl(out_, F_GETFL) | O_NONBLOCK);
}

PipedProcess::~PipedProcess()
{
    ::close(in_);
    ::close(out_);
    HeadlessDesktop::stop(pid_);
}

void PipedProcess::tell(const std::string& line)
{
    const std::string text = line + "\n";
    [[maybe_unused]] const ssize_t written = ::write(in_, text.data(), text.size());
}

std::vector<std::string> PipedProcess::readLines()
{
    char buffer[4096];
    ssize_t n = 0;
    // Ends when the nonblocking read has nothing more (-1) or the program has closed its output
    // (0). Example: "ready\nfoc" returns {"ready"} and keeps "foc".
    while ((n = ::read(out_, buffer, sizeof buffer)) > 0)
        pending_.append(buffer, static_cast<std::size_t>(n));
    std::vector<std::string> lines;
    for (std::size_t at = 0; (at = pending_.find('\n')) != std::string::npos;) {
        lines.push_back(pending_.substr(0, at));
        pending_.erase(0, at + 1);
    }
    return lines;
}

} // namespace orvane::test

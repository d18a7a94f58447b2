#include "platform/linux/PosixProcessLauncher.h"

#include "core/common/OrvaneError.h"

#include <cerrno>
#include <cstring>
#include <thread>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orvane {

void PosixProcessLauncher::launchDetached(const std::vector<std::string>& argv)
{
    if (argv.empty())
        throw OrvaneError::engineUnavailable("empty command");
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // A bare name is looked up in PATH, as a shell would; a path is taken as it is.
    const int rc = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0)
        throw OrvaneError::engineUnavailable(argv[0] + ": " + std::strerror(rc));
    // Nobody asks how the program ended, but it must be reaped when it does,
    // or it stays a zombie until Orvane quits.
    std::thread([pid] {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

} // namespace orvane

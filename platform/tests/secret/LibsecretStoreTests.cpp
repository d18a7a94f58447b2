// Against the real thing: a private D-Bus session bus (no service activation,
// so nothing starts behind the test's back), first without a Secret Service,
// then with gnome-keyring unlocked with a test password. Both processes are
// started here, waited for, and stopped by process id.

#include "platform/secret/LibsecretStore.h"

#include "core/tests/support/TempFolder.h"
#include "engines/services/KeychainStore.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace orvane {
namespace {

using namespace std::chrono_literals;

// A child process started with an environment of its own and stopped by pid.
class Child {
public:
    // Forks a child whose stdin is the read end of a pipe. The parent writes any input and then
    // closes the write end, so the child sees end of file after it.
    Child(std::vector<std::string> argv, std::vector<std::string> env, const std::string& input = {})
    {
        int pipeFds[2];
        EXPECT_EQ(pipe(pipeFds), 0);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(pipeFds[0], 0);
            close(pipeFds[0]);
            close(pipeFds[1]);
            std::vector<char*> args;
            for (auto& a : argv) {
                args.push_back(a.data());
            }
            args.push_back(nullptr);
            std::vector<char*> envp;
            for (auto& e : env) {
                envp.push_back(e.data());
            }
            envp.push_back(nullptr);
            // execve does no PATH search and passes only the given environment, which is why
            // callers give absolute program paths.
            execve(args[0], args.data(), envp.data());
            // _exit keeps the forked copy from running the parent's exit handlers when exec fails.
            _exit(127);
        }
        close(pipeFds[0]);
        if (!input.empty()) {
            EXPECT_EQ(write(pipeFds[1], input.data(), input.size()), ssize_t(input.size()));
        }
        close(pipeFds[1]);
    }
    // Sends SIGTERM and reaps the child so no zombie is left. A pid of -1 from a failed fork is
    // skipped.
    ~Child()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

private:
    pid_t pid_ = -1;
};

// Asks the bus daemon whether the name is owned, waiting at most 2 s. Any error counts as not
// owned, so a caller polling with waitFor simply tries again.
bool nameHasOwner(GDBusConnection* bus, const char* name)
{
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &error);
    if (!reply) {
        g_clear_error(&error);
        return false;
    }
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

// Polls every 20 ms until the deadline, then checks once more, so a condition met during the last
// sleep still counts.
template <typename Predicate>
bool waitFor(Predicate ready, std::chrono::milliseconds limit = 60s)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (ready()) {
            return true;
        }
        std::this_thread::sleep_for(20ms);
    }
    return ready();
}

TEST(LibsecretStore, MessageWithoutASecretServiceThenRoundTripWithGnomeKeyring)
{
    test::TempFolder home;
    const auto socket = home / "bus";
    const std::string address = "unix:path=" + socket.string();
    // A session bus listening on a socket inside the temporary folder. Its policy allows any send
    // and any name ownership, so gnome-keyring can take its name.
    std::ofstream(home / "bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>"
        << address
        << "</listen><policy context=\"default\"><allow send_destination=\"*\"/>"
           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    std::filesystem::create_directories(home / "data");
    std::filesystem::create_directories(home / "run");
    // The XDG runtime directory must be accessible to its owner only.
    std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
    // The children get only this environment, so they find the private bus and keep their files
    // inside the temporary folder.
    const std::vector<std::string> env = {
        "HOME=" + home.path().string(),
        "XDG_DATA_HOME=" + (home / "data").string(),
        "XDG_RUNTIME_DIR=" + (home / "run").string(),
        "DBUS_SESSION_BUS_ADDRESS=" + address,
        "PATH=/usr/bin:/bin",
    };
    // This process talks to the private bus only.
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);

    Child bus(
        {"/usr/bin/dbus-daemon", "--nofork", "--nopidfile", "--config-file=" + (home / "bus.conf").string()}, env);
    // The socket file appears once the daemon listens on it.
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(socket); })) << "dbus-daemon did not start";

    // A single store is used before and after gnome-keyring starts, so it must notice a service
    // that appears later.
    LibsecretStore keyring(5.0);
    {
        // With nothing owning the Secret Service name, lookups report unavailable, and the message
        // names the Secret Service and says in Russian that it is not running.
        const auto absent = keyring.contains("com.zaq.orvane.apikeys", "openai");
        EXPECT_EQ(absent.status, SecretStore::Status::unavailable);
        EXPECT_NE(absent.error.find("Secret Service"), std::string::npos) << absent.error;
        EXPECT_NE(absent.error.find("не запущена"), std::string::npos) << absent.error;
        EXPECT_FALSE(keyring.write("com.zaq.orvane.apikeys", "openai", "sk", "label").ok);

        // KeychainStore turns an unavailable store into plain absence: has is false and get gives
        // nullopt.
        KeychainStore keys(keyring);
        EXPECT_FALSE(keys.has("openai"));
        EXPECT_EQ(keys.get("openai"), std::nullopt);
    }

    GError* error = nullptr;
    // This connection is used only to poll for the Secret Service name.
    GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    ASSERT_NE(connection, nullptr) << (error ? error->message : "");

    // The password goes in on stdin for --unlock, and only the secrets component is started.
    Child daemon(
        {"/usr/bin/gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"}, env, "test-password");
    ASSERT_TRUE(waitFor([&] { return nameHasOwner(connection, "org.freedesktop.secrets"); }))
        << "gnome-keyring did not take the Secret Service name";

    KeychainStore keys(keyring);
    EXPECT_FALSE(keys.has("openai")) << "nothing stored yet";
    // A value given with surrounding blanks is stored trimmed: "  sk-test-123\n" reads back as
    // "sk-test-123".
    ASSERT_TRUE(keys.set("  sk-test-123\n", "openai"));
    EXPECT_TRUE(keys.has("openai"));
    EXPECT_EQ(keys.get("openai"), "sk-test-123");
    // Setting the same key again replaces its value.
    ASSERT_TRUE(keys.set("sk-other", "openai"));
    EXPECT_EQ(keys.get("openai"), "sk-other");
    EXPECT_EQ(keys.get("groq"), std::nullopt);
    // With the service running, a missing item is notFound rather than unavailable.
    EXPECT_EQ(keyring.contains("com.zaq.orvane.apikeys", "groq").status, SecretStore::Status::notFound);

    keys.remove("openai");
    EXPECT_FALSE(keys.has("openai"));
    EXPECT_EQ(keys.get("openai"), std::nullopt);
    keys.remove("openai"); // a missing item is no error
    // Removing an item that is already gone still reports ok.
    EXPECT_TRUE(keyring.remove("com.zaq.orvane.apikeys", "openai").ok);

    g_object_unref(connection);
}

} // namespace
} // namespace orvane

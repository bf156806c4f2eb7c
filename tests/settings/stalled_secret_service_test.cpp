// A Secret Service that never answers: a private dbus-daemon on which this test owns the
// service's name and drops every call. The store must give up at its timeout.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <gio/gio.h>
#include <gtest/gtest.h>

#include "settings/secret_service_store.hpp"

extern char** environ;

namespace pw {
namespace {

GDBusMessage* drop_method_calls(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer) {
  if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
    g_object_unref(message);
    return nullptr;
  }
  return message;
}

class StalledSecretService : public ::testing::Test {
 protected:
  void SetUp() override {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1", nullptr};
    const int spawned = posix_spawn(&daemon_, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ASSERT_EQ(spawned, 0) << "dbus-daemon could not be started";
    FILE* stream = ::fdopen(out[0], "r");
    char line[1024] = {};
    const bool read = std::fgets(line, sizeof line, stream) != nullptr;
    std::fclose(stream);
    ASSERT_TRUE(read) << "dbus-daemon printed no address";
    std::string address(line);
    while (!address.empty() && (address.back() == '\n' || address.back() == '\r')) address.pop_back();
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);

    g_autoptr(GError) error = nullptr;
    owner_ =
        g_dbus_connection_new_for_address_sync(address.c_str(),
                                               GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                               nullptr, nullptr, &error);
    ASSERT_NE(owner_, nullptr) << error->message;
    g_autoptr(GVariant) reply =
        g_dbus_connection_call_sync(owner_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "RequestName", g_variant_new("(su)", "org.freedesktop.secrets", 4u),
                                    G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    ASSERT_NE(reply, nullptr) << error->message;
    g_dbus_connection_add_filter(owner_, drop_method_calls, nullptr, nullptr);
  }

  void TearDown() override {
    if (owner_) g_object_unref(owner_);
    if (daemon_ > 0) {
      ::kill(daemon_, SIGTERM);
      ::waitpid(daemon_, nullptr, 0);
    }
  }

  pid_t daemon_ = 0;
  GDBusConnection* owner_ = nullptr;
};

TEST_F(StalledSecretService, CallsGiveUpAtTheTimeout) {
  SecretServiceStore store(std::chrono::milliseconds(1500));
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(store.read_api_key(), std::nullopt);
  const auto saved = store.save_api_key("stalled-key-000001");
  const auto elapsed = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(saved);
  EXPECT_TRUE(saved.error().starts_with("The API key was not saved: ")) << saved.error();
  EXPECT_NE(saved.error().find("GEMINI_API_KEY"), std::string::npos) << saved.error();
  EXPECT_LT(elapsed, std::chrono::seconds(10));  // D-Bus itself would wait 25 s a call
}

}  // namespace
}  // namespace pw

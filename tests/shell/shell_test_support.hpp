// A command context on a temporary app-data folder with an in-memory credential store, and a
// handler whose replies are collected for the test.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "settings/memory_credential_store.hpp"
#include "shell/command_handler.hpp"
#include "support/temp_dir.hpp"

namespace pw::testing {

inline shell::CommandContext context_in(const std::filesystem::path& root) {
  shell::CommandContext context;
  context.app.dirs.app_data_dir = root / "app.panelwright";
  context.app.dirs.resource_dir = root;
  context.app.dirs.working_dir = root;
  context.app.credentials = std::make_shared<MemoryCredentialStore>();
  return context;
}

// One reply, taken on whichever thread sends it.
class ReplySlot {
 public:
  shell::ReplyChannel channel() {
    return [this](shell::CommandReply reply) {
      std::lock_guard lock(mutex_);
      reply_ = std::move(reply);
      ready_.notify_all();
    };
  }
  bool has_reply() {
    std::lock_guard lock(mutex_);
    return reply_.has_value();
  }
  std::optional<shell::CommandReply> wait(std::chrono::seconds limit = std::chrono::seconds(30)) {
    std::unique_lock lock(mutex_);
    ready_.wait_for(lock, limit, [&] { return reply_.has_value(); });
    return reply_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::optional<shell::CommandReply> reply_;
};

// A reply as one comparable text: "ok: <JSON>" or "error: <text>".
inline std::string outcome(const Result<std::string>& reply) {
  return reply ? "ok: " + *reply : "error: " + reply.error();
}
inline std::string outcome(const std::optional<Result<std::string>>& reply) {
  return reply ? outcome(*reply) : "no reply";
}

// The parsed argument object of a JSON text.
inline json::Value args_of(std::string_view text) { return *json::parse(text); }

}  // namespace pw::testing

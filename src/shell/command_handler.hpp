// The one entry of the backend: takes an invocation (name, argument object, reply channel),
// runs a synchronous command before it returns and starts an asynchronous one as a task of
// its own. No exception leaves it or a task: an escaping one becomes the reply's error text.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/json_value.hpp"
#include "core/result.hpp"
#include "shell/command_context.hpp"
#include "shell/command_table.hpp"

namespace pw::shell {

// Takes exactly one reply; may be called on any thread.
using ReplyChannel = std::function<void(CommandReply)>;

struct Invocation {
  std::string name;
  json::Value args;
  ReplyChannel reply;
};

// Starts a task on a thread of its own and drops its handle.
using TaskSpawner = std::function<Status(std::function<void()>)>;
Status spawn_worker_thread(std::function<void()> task);

// The caller's reply when `handle` returns false.
std::string command_not_found(std::string_view name);

class CommandHandler {
 public:
  CommandHandler(std::shared_ptr<const CommandContext> context, TaskSpawner spawn = spawn_worker_thread)
      : context_(std::move(context)), spawn_(std::move(spawn)) {}

  // False, and nothing else done, for a name that is not a command.
  bool handle(Invocation invocation) const;

 private:
  std::shared_ptr<const CommandContext> context_;
  TaskSpawner spawn_;
};

}  // namespace pw::shell

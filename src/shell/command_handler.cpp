#include "shell/command_handler.hpp"

#include <exception>
#include <thread>

namespace pw::shell {
namespace {

CommandReply run_guarded(const Command& command, const CommandContext& context, json::Value args) noexcept {
  try {
    return command.run(context, CommandArgs(command.name, std::move(args)));
  } catch (const std::exception& error) {
    return fail(std::string(command.name) + " failed: " + error.what());
  } catch (...) {
    return fail(std::string(command.name) + " failed");
  }
}

// A reply channel that throws must not take the caller down with it.
void send(const ReplyChannel& reply, CommandReply value) noexcept {
  try {
    reply(std::move(value));
  } catch (...) {
  }
}

}  // namespace

Status spawn_worker_thread(std::function<void()> task) {
  try {
    std::thread(std::move(task)).detach();
    return ok();
  } catch (const std::exception& error) {
    return fail(std::string("Could not start a worker thread: ") + error.what());
  }
}

std::string command_not_found(std::string_view name) { return "Command " + std::string(name) + " not found"; }

bool CommandHandler::handle(Invocation invocation) const {
  const Command* command = find_command(invocation.name);
  if (command == nullptr) return false;
  if (command->runs == Runs::Synchronously) {
    send(invocation.reply, run_guarded(*command, *context_, std::move(invocation.args)));
    return true;
  }
  // The invocation moves into the task; if no thread can be had, the reply comes from here.
  auto shared = std::make_shared<Invocation>(std::move(invocation));
  auto task = [command, context = context_, shared]() noexcept {
    send(shared->reply, run_guarded(*command, *context, std::move(shared->args)));
  };
  if (auto started = spawn_(task); !started) send(shared->reply, fail(started.error()));
  return true;
}

}  // namespace pw::shell

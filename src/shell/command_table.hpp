// The command surface: the 22 command names, whether each runs on the calling thread or as
// a task of its own, and the call of its operation with its arguments decoded in order.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "shell/command_args.hpp"
#include "shell/command_context.hpp"

namespace pw::shell {

enum class Runs { Synchronously, Asynchronously };

// The JSON text of the command's result ("null" for none), or its error text.
using CommandReply = Result<std::string>;

struct Command {
  std::string_view name;
  Runs runs;
  CommandReply (*run)(const CommandContext& context, const CommandArgs& args);
};

std::span<const Command> command_table();

// Exact, case-sensitive match; null for an unknown name.
const Command* find_command(std::string_view name);

}  // namespace pw::shell

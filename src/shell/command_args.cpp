#include "shell/command_args.hpp"

#include <fmt/format.h>

namespace pw::shell {

std::unexpected<std::string> CommandArgs::key_error(std::string_view key, std::string_view reason) const {
  return fail(fmt::format("invalid args `{}` for command `{}`: {}", key, command_, reason));
}

}  // namespace pw::shell

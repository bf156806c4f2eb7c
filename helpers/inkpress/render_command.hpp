// The whole run of inkpress, from its arguments to its files.
#pragma once

#include <span>
#include <string>

#include "common/helper_main.hpp"
#include "core/result.hpp"
#include "records/inkpress_command_line.hpp"

namespace pw::inkpress {

// Reads the three inputs, renders, writes the page (and the overlay when asked) atomically.
// The error text is the one line the program prints.
Status run_render_job(const RenderJob& job);

// Any count of arguments but sixteen fails with the usage line and status 2.
helpers::HelperOutcome run_render_command(std::span<const std::string> args);

}  // namespace pw::inkpress

// snipframe's work: cuts a padded rectangle out of a page image and writes it as PNG. Prints
// nothing on success; every failure has status 1.
#pragma once

#include <span>
#include <string>

#include "common/helper_main.hpp"

namespace pw::helpers {

HelperOutcome run_crop_command(std::span<const std::string> args);

}  // namespace pw::helpers

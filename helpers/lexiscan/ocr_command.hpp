// lexiscan's work: recognises the text of one page image and writes the OCR JSON file; on
// success one summary line for standard output. A missing argument fails with the usage line
// and status 2, any other failure with status 1.
#pragma once

#include <span>
#include <string>

#include "common/helper_main.hpp"

namespace pw::helpers {

HelperOutcome run_ocr_command(std::span<const std::string> args);

}  // namespace pw::helpers

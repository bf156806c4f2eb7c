// Test automation (`automation_mode`): only with PANELWRIGHT_AUTOMATION=1 does the program let WebKitWebDriver
// drive its view, and only then does it take a chapter-source API address from the
// environment (PANELWRIGHT_MANGADEX_API_BASE_URL), and only a loopback one.
#pragma once

#include <string>

#include "core/app_dirs.hpp"

namespace pw::shell {

// The chapter source's API base URL: the public one, or the test's loopback server.
std::string mangadex_api_base_url(const Environment& environment);

}  // namespace pw::shell

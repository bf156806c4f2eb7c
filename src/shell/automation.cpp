#include "shell/automation.hpp"

#include "core/url.hpp"
#include "library/library_context.hpp"

namespace pw::shell {

std::string mangadex_api_base_url(const Environment& environment) {
  const std::string standard(MANGADEX_API_BASE_URL);
  if (!automation_mode(environment)) return standard;
  const auto it = environment.find("PANELWRIGHT_MANGADEX_API_BASE_URL");
  if (it == environment.end()) return standard;
  const auto url = parse_http_url(it->second);
  if (!url || !is_loopback_host(url->host)) return standard;
  return it->second;
}

}  // namespace pw::shell

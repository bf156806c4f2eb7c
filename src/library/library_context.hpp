// What the library commands and the imports reach outside themselves, passed in so tests can
// point each at a temporary folder, a local server or a stand-in program.
#pragma once

#include <string>
#include <string_view>

#include "core/app_dirs.hpp"
#include "core/time.hpp"
#include "library/download_tool.hpp"
#include "library/system_opener.hpp"

namespace pw {

// The web chapter source's public API.
inline constexpr std::string_view MANGADEX_API_BASE_URL = "https://api.mangadex.org";

struct LibraryContext {
  AppDirs dirs;
  DownloadTool download;
  SystemOpener opener;
  std::string mangadex_api_base_url{MANGADEX_API_BASE_URL};
  Clock clock = system_now;

  std::string now_text() const { return format_rfc3339(clock()); }
};

}  // namespace pw

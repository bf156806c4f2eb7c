// Every network transfer of the imports: the curl program, started by absolute path. Failures
// become one text that begins with the caller's label.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace pw {

inline constexpr std::string_view kCurlProgram = "/usr/bin/curl";
inline constexpr std::string_view kToolUserAgent = "PanelwrightMVP/0.1";

struct DownloadTool {
  std::filesystem::path program{kCurlProgram};
  // curl's "--max-filesize" is not enforced on a reply of unknown length (chunked), so the
  // text fetch bounds the body it holds and the download the file it writes.
  std::size_t max_text_bytes = std::size_t{200} << 20;
  std::size_t max_download_bytes = std::size_t{200} << 20;
};

// The argument lists, exposed for tests. The URL always comes last, after "--url".
std::vector<std::string> curl_text_args(std::string_view url);
// The download writes the body to standard output.
std::vector<std::string> curl_download_args(std::string_view url, std::string_view user_agent,
                                            const std::optional<std::string>& referer);

// What a text reply that is not UTF-8 gives: a failure, or the text with the bad bytes replaced
// (a web page in another encoding still shows its ASCII addresses).
enum class NonUtf8Text { Fail, Replace };

// The response body, unchanged; it must be UTF-8 and at most `max_text_bytes` long.
Result<std::string> curl_text(const DownloadTool& tool, std::string_view url, std::string_view label,
                              NonUtf8Text non_utf8 = NonUtf8Text::Fail);

// Why a download failed: its text, and whether the other side is to blame (the address could
// not be fetched) rather than this machine (curl could not run, the file could not be saved).
struct DownloadFailure {
  std::string text;
  bool remote = false;
};

// Downloads into "<destination stem>.download", then renames it over the destination. A body
// larger than `max_download_bytes` stops curl and fails with "<label>: response too large";
// every failure removes the temporary file.
Status curl_download_inner(const DownloadTool& tool, std::string_view url, const std::filesystem::path& destination,
                           std::string_view user_agent, std::string_view label,
                           const std::optional<std::string>& referer = std::nullopt);
// The same, telling what failed.
std::optional<DownloadFailure> try_curl_download(const DownloadTool& tool, std::string_view url,
                                                 const std::filesystem::path& destination, std::string_view user_agent,
                                                 std::string_view label, const std::optional<std::string>& referer);

}  // namespace pw

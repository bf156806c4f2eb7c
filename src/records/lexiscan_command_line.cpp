/*
 * Writes and reads the same four positions; the builder fills all of them, while the parser
 * accepts a list that ends after the second.
 */
#include "records/lexiscan_command_line.hpp"

namespace pw {

std::vector<std::string> lexiscan_arguments(const std::filesystem::path& image, const std::filesystem::path& output,
                                            std::string_view mode, std::string_view language_profile) {
  std::vector<std::string> args(kLexiscanArgCount);
  args[kImagePathArg] = image.native();
  args[kOutputJsonArg] = output.native();
  args[kModeArg] = mode;
  args[kLanguageProfileArg] = language_profile;
  return args;
}

std::optional<OcrRequest> parse_lexiscan_arguments(std::span<const std::string> args) {
  if (args.size() <= kOutputJsonArg) return std::nullopt;
  OcrRequest request{args[kImagePathArg], args[kOutputJsonArg]};
  // A missing argument keeps the default from `OcrRequest`, but an empty one that is passed
  // replaces it.
  if (args.size() > kModeArg) request.mode = args[kModeArg];
  if (args.size() > kLanguageProfileArg) request.language_profile = args[kLanguageProfileArg];
  return request;
}

}  // namespace pw

/*
 * Loads and saves one page's translation as JSON. Each step runs only if the one before it
 * succeeded, and its error is passed on unchanged.
 */
#include "records/translation_payload.hpp"

#include "core/files.hpp"

namespace pw {

Result<TranslationPayload> read_translation_payload(const std::filesystem::path& path) {
  const std::string text = TRY(read_text_file(path));
  return json::read<TranslationPayload>(text);
}

Status write_translation_payload(const std::filesystem::path& path, const TranslationPayload& payload) {
  TRY(create_dirs(path.parent_path()));
  return write_file_atomic(path, json::to_pretty(payload));
}

}  // namespace pw

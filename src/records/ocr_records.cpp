/*
 * Moves a page's OCR records between JSON text and memory and boils them down to plain lines. The
 * compact writer chains the reader and the line builder, and the first failing step ends the call.
 */
#include "records/ocr_records.hpp"

#include "core/files.hpp"
#include "core/text.hpp"

namespace pw {

Result<OcrPayload> read_ocr_payload(const std::filesystem::path& path) {
  const std::string text = TRY(read_text_file(path));
  return json::read<OcrPayload>(text);
}

Status write_ocr_payload(const std::filesystem::path& path, const OcrPayload& payload) {
  if (path.has_parent_path()) TRY(create_dirs(path.parent_path()));
  return write_file_atomic(path, json::to_pretty(payload));
}

std::string compact_ocr_text(std::span<const OcrBlock> blocks) {
  std::string text;
  for (const OcrBlock& block : blocks) {
    // A skipped block leaves no line, so the output can hold fewer lines than the page has blocks.
    if (is_blank(block.text)) continue;
    // Id " b1 " with text "Hi\nyou" becomes "b1: Hi you".
    text.append(trim(block.id)).append(": ").append(single_line_text(block.text)).push_back('\n');
  }
  return text.empty() ? "\n" : text;
}

Status write_compact_ocr(const std::filesystem::path& ocr_path, const std::filesystem::path& compact_path) {
  const OcrPayload payload = TRY(read_ocr_payload(ocr_path));
  if (compact_path.has_parent_path()) TRY(create_dirs(compact_path.parent_path()));
  return write_file_atomic(compact_path, compact_ocr_text(payload.blocks));
}

}  // namespace pw

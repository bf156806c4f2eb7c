// Feeds arbitrary bytes to the strict record reader and writes back whatever it accepts.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/text.hpp"
#include "records/chapter_record.hpp"
#include "records/ocr_records.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Files are checked for UTF-8 before they are parsed; only such input must round-trip exactly.
  auto chapter = pw::json::read<pw::ChapterMeta>(text);
  if (chapter && pw::is_valid_utf8(text)) {
    auto again = pw::json::read<pw::ChapterMeta>(pw::json::to_pretty(*chapter));
    if (!again || pw::json::to_compact(*again) != pw::json::to_compact(*chapter)) __builtin_trap();
  }
  if (auto ocr = pw::json::read<pw::OcrPayload>(text)) (void)pw::json::to_pretty(*ocr);
  if (auto value = pw::json::parse(text)) (void)pw::json::dump_compact(pw::json::to_json(*value));
  return 0;
}

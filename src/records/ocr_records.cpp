#include "records/ocr_records.hpp"

#include "core/files.hpp"

namespace pw {

Result<OcrPayload> read_ocr_payload(const std::filesystem::path& path) {
  const std::string text = TRY(read_text_file(path));
  return json::read<OcrPayload>(text);
}

}  // namespace pw

/*
 * Runs one recognition from arguments to summary line: load the page, settle the languages, open
 * the reader, read the blocks, write the JSON. A step that fails ends the run with its message, so
 * the summary is returned only after the file has been written.
 */
#include "lexiscan/ocr_command.hpp"

#include <fmt/format.h>

#include "common/image_limits.hpp"
#include "common/output_file.hpp"
#include "common/pix_image.hpp"
#include "lexiscan/language_profile.hpp"
#include "lexiscan/ocr_file.hpp"
#include "lexiscan/page_recognition.hpp"
#include "records/lexiscan_command_line.hpp"

namespace pw::helpers {
namespace {

std::string summary_line(std::size_t count, std::string_view mode, const std::vector<std::string>& languages) {
  std::string joined;
  for (const std::string& code : languages) joined += (joined.empty() ? "" : ",") + code;
  return fmt::format("OCR blocks: {} mode: {} languages: {}\n", count, mode, joined);
}

// The page as 32 bpp RGB.
Result<PixPtr> load_page(const std::string& path) {
  auto loaded = load_image(path, kRecognitionLimits);
  // An image over the limits gets a message with its size. Other load failures leave `page` null
  // and share the general message below with a failed conversion to RGB.
  if (!loaded && loaded.error().error == LoadError::TooLarge) {
    return fail(too_large_text("read", path, loaded.error().width, loaded.error().height, kRecognitionLimits));
  }
  PixPtr page = loaded ? flatten_to_rgb(loaded->get()) : nullptr;
  if (!page) return fail("Could not open image: " + path);
  return page;
}

Status write_ocr_file(const std::string& path, const OcrFile& file) {
  const std::string encoded = TRY(encode_ocr_file(file));
  if (auto written = write_output_file(path, encoded); !written)
    return fail("Could not write OCR JSON: " + written.error());
  return ok();
}

// The summary line.
Result<std::string> recognize(const OcrRequest& request) {
  // The image is loaded before the reader is opened, so a bad path is reported without starting
  // the recognizer.
  const PixPtr page = TRY(load_page(request.image_path));
  const std::vector<std::string> languages = languages_or_default(request.language_profile);
  auto reader = TRY(TesseractReader::open(languages));
  std::vector<OcrBlock> blocks = TRY(recognize_page(*reader, page.get(), request.mode));
  // The count is taken here because the blocks are moved into the file record on the next line.
  const std::size_t count = blocks.size();
  TRY(write_ocr_file(request.output_path, OcrFile{static_cast<double>(image_width(page.get())),
                                                  static_cast<double>(image_height(page.get())), std::move(blocks)}));
  return summary_line(count, request.mode, languages);
}

}  // namespace

HelperOutcome run_ocr_command(std::span<const std::string> args) {
  const auto request = parse_lexiscan_arguments(args);
  // Only an argument error passes a status of its own; failures of the work itself use the default
  // one.
  if (!request) return helper_failure(std::string(kLexiscanUsage), kUsageStatus);
  auto summary = recognize(*request);
  if (!summary) return helper_failure(std::move(summary).error());
  return std::move(*summary);
}

}  // namespace pw::helpers

/*
 * Runs one render from the arguments to the written PNG files. run_render_command checks and
 * parses the arguments and turns the result into the helper's outcome, while run_render_job does
 * the work in between. TRY hands the first failure straight back, so no later step runs after it.
 */
#include "inkpress/render_command.hpp"

#include "common/output_file.hpp"
#include "core/files.hpp"
#include "inkpress/ground_groups.hpp"
#include "inkpress/overlay.hpp"
#include "inkpress/page_renderer.hpp"

namespace pw::inkpress {
namespace {

Status write_png(const std::filesystem::path& path, const PageImage& image) {
  // The whole image is encoded in memory first, so a failed encoding never reaches the output
  // path.
  const std::string bytes = TRY(encode_png(image));
  return with_context(helpers::write_output_file(path, bytes), "Could not write {}", path_text(path));
}

// Reads only a regular file: a pipe or device could block the reader or feed it without end.
template <class T>
Result<T> read_regular_file(const std::filesystem::path& path, Result<T> (*read)(const std::filesystem::path&)) {
  TRY(helpers::require_regular_file(path));
  return read(path);
}

Result<OcrPayload> read_ocr(const std::filesystem::path& path) {
  // The context wraps the file check as well as the parsing, so either failure names this path.
  return with_context(read_regular_file(path, read_ocr_payload), "Could not read OCR JSON {}", path_text(path));
}

Result<TranslationPayload> read_translation(const std::filesystem::path& path) {
  return with_context(read_regular_file(path, read_translation_payload), "Could not read translation JSON {}",
                      path_text(path));
}

}  // namespace

Status run_render_job(const RenderJob& job) {
  const PageImage source = TRY(load_page_image(job.source));
  const OcrPayload ocr = TRY(read_ocr(job.ocr_json));
  const TranslationPayload translation = TRY(read_translation(job.translation_json));
  PageText text = page_text(ocr, translation, job.options, source.width(), source.height());
  // Must come before rendering, so that the page and the overlay are both drawn from the same
  // final groups.
  split_by_ground(text, source.pixels());
  const Typesetter typesetter;
  const RenderedPage rendered = render_page(source, text, job.options, typesetter);
  TRY(write_png(job.output, rendered.image));
  // Written after the page, so a failure here is reported although the page file is already in
  // place.
  if (!job.overlay.empty()) TRY(write_png(job.overlay, draw_overlay(rendered, text)));
  return ok();
}

helpers::HelperOutcome run_render_command(std::span<const std::string> args) {
  // Only a wrong count passes the usage status explicitly; a bad value below is reported with its
  // own message.
  if (args.size() != kInkpressArgCount) return helpers::helper_failure(inkpress_usage_line(), helpers::kUsageStatus);
  const std::vector<std::string_view> texts(args.begin(), args.end());
  const auto job = parse_inkpress_arguments(texts);
  if (!job) return helpers::helper_failure(job.error());
  return helpers::outcome_of(run_render_job(*job));
}

}  // namespace pw::inkpress

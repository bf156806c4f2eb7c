/*
 * Runs vision_fix_page from end to end against a scripted Gemini service and real files in a
 * temporary folder. The fixture prepares one drawn page with OCR blocks, an old translation and a
 * quality report, and keeps the bytes of the last two. A call checks its input, cuts out a crop,
 * asks the vision model, then updates the translation and renders the page, reporting a stage for
 * each step. The failure tests stop it at different points and check the error text, the stages
 * reached, that no crop file stays behind, and that the stored files have not changed.
 */
#include "pipeline/vision_fix.hpp"

#include <glib.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/crop_rectangle.hpp"
#include "core/files.hpp"
#include "pipeline/page_quality.hpp"
#include "records/translation_payload.hpp"
#include "temp_folder_world.hpp"

namespace pw::testing {
namespace {

using fakes::GeminiReply;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr const char* kVisionModel = "gemini-vision-test";

// The pixel size a PNG's header gives.
std::pair<uint32_t, uint32_t> png_size(const std::string& png) {
  // PNG numbers are big-endian. Each byte goes through unsigned char first, because where char is
  // signed a byte such as 0x80 would otherwise widen to 0xFFFFFF80 and spoil the higher bits.
  const auto be32 = [&](std::size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(png[at])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(png[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(png[at + 2])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(png[at + 3]));
  };
  // The header is 8 signature bytes, a 4-byte length and the 4 letters IHDR, so width sits at 16
  // and height at 20, and 24 bytes must be there. Other data gives {0, 0}, which fails the size
  // comparison instead of reading out of bounds.
  if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return {0, 0};
  return {be32(16), be32(20)};
}

std::string base64_decoded(const std::string& text) {
  gsize length = 0;
  guchar* bytes = g_base64_decode(text.c_str(), &length);
  // Built with an explicit length because PNG data contains zero bytes. The string holds its own
  // copy, so the GLib buffer can be freed right after.
  std::string out(reinterpret_cast<const char*>(bytes), length);
  g_free(bytes);
  return out;
}

class VisionFixTest : public TempFolderWorld {
 protected:
  // The order matters: the base class sets up the folder first, the page image must exist before
  // the chapter is made from it, and the OCR result and translation go into the chapter's folder
  // afterwards. The byte copies come last, so they hold the finished starting state.
  void SetUp() override {
    TempFolderWorld::SetUp();
    settings.vision_model = kVisionModel;
    settings.vision_temperature = 0.3;
    save_settings_file();

    page = test_pages::make_test_page(test_pages::PageKind::English, root / "english.png").value();
    make_chapter("c1", {root / "english.png"});
    dir = chapter_folder("c1");
    // The drawn lines stand for the page's OCR result.
    ASSERT_TRUE(write_file(dir / kOcrDir / "page_001.json", test_pages::truth_json(page)));
    TranslationPayload translation{.page_summary = "harbour"};
    for (std::size_t i = 0; i < page.lines.size(); ++i) {
      translation.translations.push_back(TranslationBlock{.id = test_pages::line_id(i),
                                                          .source_text = page.lines[i].text,
                                                          .translated_text = "old " + test_pages::line_id(i),
                                                          .confidence = 0.4,
                                                          .needs_review = true});
    }
    ASSERT_TRUE(write_translation_payload(translation_full_write_path(dir, 0), translation));
    PageQualityReport report{.source_language_setting = "English"};
    // Leaves the completion count unset and uses another model name, so the success test can see
    // how a missing count and differing names are merged.
    report.token_usage =
        AiTokenUsage{.provider = "gemini", .model = "earlier", .prompt_tokens = 100, .total_tokens = 150};
    ASSERT_TRUE(write_quality_report(quality_path(dir, 0), report));
    translation_before = read_file_bytes(translation_full_write_path(dir, 0)).value();
    report_before = read_file_bytes(quality_path(dir, 0)).value();
  }

  // Blocks b001 and b002 and the rectangle around them.
  VisionFixRequest request() const {
    // The selection is the smallest rectangle around both boxes: the least left and top edges, and
    // the greatest right and bottom edges less those. Boxes at x 10, width 20 and x 15, width 30
    // would give x 10 and width 45 - 10 = 35.
    const BBox& a = page.lines[0].box;
    const BBox& b = page.lines[1].box;
    const double x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    // The ids are given in reverse page order, so a test can show that the prompt follows the page
    // and not the request.
    return VisionFixRequest{
        .chapter_id = "c1",
        .selected_ids = {"b002", "b001"},
        .selection_bbox = {x, y, std::max(a.x + a.w, b.x + b.w) - x, std::max(a.y + a.h, b.y + b.h) - y},
        .target_language = "Thai"};
  }

  // Compares bytes, so even a rewrite with equal content but other formatting would be noticed.
  // The backup and the rendered image must not exist, which means this fits only tests where no
  // call has succeeded yet.
  void expect_translation_files_unchanged() const {
    EXPECT_EQ(read_file_bytes(translation_full_write_path(dir, 0)).value(), translation_before);
    EXPECT_EQ(read_file_bytes(quality_path(dir, 0)).value(), report_before);
    EXPECT_FALSE(path_exists(vision_fix_backup_path(dir, 0)));
    EXPECT_FALSE(path_exists(translated_image_path(dir, 0)));
  }

  test_pages::TestPage page;
  fs::path dir;
  // Not constant for the whole test: a case that rewrites the translation itself must refresh this
  // copy before the comparison.
  std::string translation_before;
  std::string report_before;
};

TEST(VisionCropFileName, NamesThePageAndTheProcess) {
  // The page index counts from 0 and the name from 1, so index 4 becomes 005. MatchesRegex has to
  // match the whole name, not just a part of it.
  EXPECT_THAT(vision_crop_file_name(4), ::testing::MatchesRegex("manga_vision_fix_page_005_[0-9]+_[0-9]+\\.png"));
}

TEST_F(VisionFixTest, FixesTheSelectedBlocksAndRendersThePage) {
  // The second answer has spaces around it, which must be gone from the stored translation. The
  // token counts are chosen to be added to those of the earlier report.
  gemini.push(GeminiReply::text("b001: ใหม่หนึ่ง\nb002:  ใหม่สอง  ",
                                {{"promptTokenCount", 40}, {"candidatesTokenCount", 6}, {"totalTokenCount", 46}}));
  auto reply = vision_fix_page(context, request());
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(reply->message, "Vision Fix updated 2 blocks and rendered page 1");
  EXPECT_THAT(recorder.stages(), ElementsAre("crop", "vision", "render", "done"));

  // The request: the vision model and settings, the prompt, and the crop as inline PNG data.
  ASSERT_EQ(gemini.request_count(), 1u);
  const auto sent = gemini.requests()[0];
  EXPECT_EQ(sent.model, kVisionModel);
  EXPECT_EQ(sent.json["generationConfig"]["temperature"], 0.3);
  // The request names no thinking level and gets a budget of 512; the next test asks for \"high\"
  // and gets 4096.
  EXPECT_EQ(sent.json["generationConfig"]["thinkingConfig"]["thinkingBudget"], 512);
  const auto& parts = sent.json["contents"][0]["parts"];
  EXPECT_THAT(parts[0]["text"].get<std::string>(),
              HasSubstr("Selected OCR/current translations:\nb001: source=`WHERE DID YOU` current=`old b001`\n"
                        "b002: source=`HIDE THE MAP?` current=`old b002`"));
  EXPECT_THAT(sent.json["systemInstruction"]["parts"][0]["text"].get<std::string>(),
              HasSubstr("You are correcting selected manga translations"));
  EXPECT_EQ(parts[1]["inlineData"]["mimeType"], "image/png");
  const SelectionBbox s = request().selection_bbox;
  // The expected size is worked out with the crop helpers and clipped to the 1000 x 1500 page, so
  // the test follows the drawn boxes and needs no fixed pixel numbers.
  const auto crop = helpers::clip_to_image(helpers::crop_rectangle(s.x, s.y, s.w, s.h, 0.22, 1000, 1500), 1000, 1500);
  ASSERT_TRUE(crop);
  EXPECT_EQ(png_size(base64_decoded(parts[1]["inlineData"]["data"])),
            std::make_pair(static_cast<uint32_t>(crop->w), static_cast<uint32_t>(crop->h)));
  // The crop has to be removed after a success as well as after a failure.
  EXPECT_THAT(temp_files(), IsEmpty());

  // The fixed blocks, the untouched ones, the backup and the merged usage.
  const TranslationPayload fixed = read_translation_payload(translation_full_write_path(dir, 0)).value();
  EXPECT_EQ(fixed.page_summary, "harbour");
  EXPECT_EQ(fixed.translations[0].translated_text, "ใหม่หนึ่ง");
  EXPECT_EQ(fixed.translations[1].translated_text, "ใหม่สอง");
  EXPECT_EQ(fixed.translations[1].normalized_source_text, "HIDE THE MAP?");
  EXPECT_EQ(fixed.translations[1].confidence, 1.0);
  EXPECT_EQ(fixed.translations[1].needs_review, false);
  EXPECT_EQ(fixed.translations[1].notes, "Updated by Vision Fix.");
  // Block b003 was not selected, so its old text and its review flag must survive the rewrite of
  // the file.
  EXPECT_EQ(fixed.translations[2].translated_text, "old b003");
  EXPECT_EQ(fixed.translations[2].needs_review, true);
  // The backup is the translation file as it was before the fix, byte for byte.
  EXPECT_EQ(read_file_bytes(vision_fix_backup_path(dir, 0)).value(), translation_before);
  EXPECT_THAT(read_file_bytes(compact_translation_path(dir, 0)).value(), HasSubstr("b002: ใหม่สอง\nb003: old b003\n"));
  const auto quality = read_quality_metadata(quality_path(dir, 0)).value();
  ASSERT_TRUE(quality.token_usage);
  // The usage is merged into the earlier one, whose model name stays: 100 + 40 = 140 prompt tokens
  // and 150 + 46 = 196 in total. The earlier report had no completion count, so the new 6 is taken
  // as it is.
  EXPECT_EQ(quality.token_usage->model, "earlier");
  EXPECT_EQ(quality.token_usage->prompt_tokens, 140u);
  EXPECT_EQ(quality.token_usage->completion_tokens, 6u);
  EXPECT_EQ(quality.token_usage->total_tokens, 196u);

  const ChapterMeta saved = saved_chapter("c1");
  EXPECT_EQ(saved.pages[0].status, PageStatus::Rendered);
  EXPECT_TRUE(path_exists(translated_image_path(dir, 0)));
}

TEST_F(VisionFixTest, RetriesWithoutThinkingAndTakesTheCallsChoices) {
  // This message names both thinkingConfig and images. The thinking part decides: the request is
  // sent again without that setting, and the image hint is not given.
  gemini.push(GeminiReply::error(400, "Unknown name \"thinkingConfig\": image settings", "INVALID_ARGUMENT"));
  gemini.push(GeminiReply::text("b001: หนึ่ง\nb002: สอง"));
  VisionFixRequest call = request();
  // The model name is trimmed before use, and the temperature 0.74 below is sent as 0.7.
  call.vision_model = " gemini-other ";
  call.temperature = 0.74;
  call.thinking_level = "high";
  auto reply = vision_fix_page(context, call);
  ASSERT_TRUE(reply) << reply.error();
  const auto sent = gemini.requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].model, "gemini-other");
  EXPECT_EQ(sent[0].json["generationConfig"]["temperature"], 0.7);
  EXPECT_EQ(sent[0].json["generationConfig"]["thinkingConfig"]["thinkingBudget"], 4096);
  EXPECT_FALSE(sent[1].json["generationConfig"].contains("thinkingConfig"));
  // The retry drops only the thinking setting here; the prompt and the crop are sent again
  // unchanged.
  EXPECT_EQ(sent[1].json["contents"], sent[0].json["contents"]);

  // A blank model falls back to the vision setting.
  call.vision_model = "  ";
  // This runs on the page that was just fixed and rendered, so it also shows that a fix can be
  // repeated.
  gemini.push(GeminiReply::text("b001: a\nb002: b"));
  ASSERT_TRUE(vision_fix_page(context, call));
  EXPECT_EQ(gemini.requests().back().model, kVisionModel);
}

TEST_F(VisionFixTest, RequestFailuresRejectAfterRemovingTheCrop) {
  const std::string prefix =
      std::string("Vision model ") + kVisionModel + " failed: Google Gemini native returned HTTP ";
  struct Case {
    const char* name;
    std::vector<GeminiReply> replies;
    std::string error;
  };
  // Each case queues as many replies as it expects requests. The first error does not mention
  // thinking, so there is no retry; in the second case the first error does, and the retry's own
  // error is reported without the hint.
  const Case cases[] = {
      {"a first failure that names images gets the hint",
       {GeminiReply::error(400, "Image input is not enabled", "INVALID_ARGUMENT")},
       prefix + "400 (INVALID_ARGUMENT): Image input is not enabled. Selected Gemini model may not support image "
                "input. Choose a vision-capable Gemini model."},
      {"a second failure never does",
       {GeminiReply::error(400, "bad thinking_config", "INVALID_ARGUMENT"),
        GeminiReply::error(400, "Inline data refused", "INVALID_ARGUMENT")},
       prefix + "400 (INVALID_ARGUMENT): Inline data refused"},
      {"ids outside the selection",
       {GeminiReply::text("b001: a\nb002: b\nb003: c")},
       std::string("Vision model ") + kVisionModel +
           " failed: Google Gemini native compact response returned unknown block ids not present in OCR: b003"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so the stages of the case before must go, or the exact list and
    // the event at index 2 would be wrong.
    recorder.clear();
    for (const GeminiReply& reply : c.replies) gemini.push(reply);
    auto reply = vision_fix_page(context, request());
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error(), c.error);
    EXPECT_THAT(recorder.stages(), ElementsAre("crop", "vision", "error"));
    EXPECT_EQ(recorder.events()[2].payload["message"], "Vision AI failed on page 1.");
    EXPECT_THAT(temp_files(), IsEmpty());
    // This also keeps the loop sound, as the next case starts from the same files.
    expect_translation_files_unchanged();
  }
}

TEST_F(VisionFixTest, ChecksComeInOrderBeforeAnyFileChanges) {
  // Returns a changed copy of the standard request. The calls are built together with the table,
  // while the prepare functions run later, one at a time in the loop.
  const auto with = [&](auto change) {
    VisionFixRequest call = request();
    change(call);
    return call;
  };
  const fs::path translation = translation_full_write_path(dir, 0);
  struct Case {
    const char* name;
    VisionFixRequest call;
    std::function<void()> prepare;
    std::string error;
  };
  // The order of the checks shows in the first case: it has both an empty selection and an unknown
  // chapter, and the empty selection is reported.
  const Case cases[] = {
      {"empty selection, even for an unknown chapter", with([](VisionFixRequest& r) {
         r.selected_ids.clear();
         r.chapter_id = "nope";
       }),
       [] {}, "No OCR blocks selected. Use Repair Page first if the text has no bbox."},
      {"page index", with([](VisionFixRequest& r) { r.page_index = 1; }), [] {}, "Page index out of range"},
      {"ids not on the page", with([](VisionFixRequest& r) {
         r.selected_ids = {"b010 ", "b001", "b0"};
       }),
       [] {}, "Selected OCR ids are not present on this page: b0, b010 "},
      {"no full translation", request(), [&] { fs::rename(translation, root / "aside.json"); },
       "This page has no full translation JSON yet. Translate or Repair Page first."},
      {"no key", request(), [&] { store.set_reachable(false); },
       "Google Gemini API key is missing. Open Settings and save your API key first."},
      {"unanswered ids", request(), [&] { gemini.push(GeminiReply::text("b001: only one")); },
       "Vision Fix did not return all selected OCR ids: b002"},
      {"a selected id without a translation block", request(),
       [&] {
         // Takes b001 out of the stored translation and refreshes translation_before, as the
         // comparison has to be with this shortened file. The change is not undone, so this case
         // must stay last.
         TranslationPayload partial = read_translation_payload(translation).value();
         partial.translations.erase(partial.translations.begin());
         ASSERT_TRUE(write_translation_payload(translation, partial));
         translation_before = read_file_bytes(translation).value();
         gemini.push(GeminiReply::text("b001: a\nb002: b"));
       },
       "Selected ids have no existing full translation to replace: b001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    auto reply = vision_fix_page(context, c.call);
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error(), c.error);
    // The translation file has to be back in place before the comparison, which reads it; the key
    // store is restored for the next case.
    if (path_exists(root / "aside.json")) fs::rename(root / "aside.json", translation);
    store.set_reachable(true);
    expect_translation_files_unchanged();
    EXPECT_THAT(temp_files(), IsEmpty());
  }
  // Only the last two got as far as the crop.
  const std::vector<std::string> stages = recorder.stages();
  // The recorder is not cleared in this loop, so the count spans the whole table. The earlier
  // cases fail before any image work.
  EXPECT_EQ(std::count(stages.begin(), stages.end(), "crop"), 2);
}

TEST_F(VisionFixTest, AFailedCropRejectsWithTheHelpersMessage) {
  // The path is taken from the chapter record, because that is the image the error message has to
  // name.
  const fs::path source = saved_chapter("c1").pages[0].original_path;
  fs::remove(source);
  auto reply = vision_fix_page(context, request());
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(), "Could not open image: " + source.string());
  EXPECT_THAT(recorder.stages(), ElementsAre("crop", "error"));
  EXPECT_EQ(recorder.events()[1].payload["message"], "Vision crop failed on page 1.");
  EXPECT_EQ(gemini.request_count(), 0u);
  expect_translation_files_unchanged();
}

TEST_F(VisionFixTest, AnUnsafeTemporaryFolderIsACropFailure) {
  const fs::path elsewhere = root / "elsewhere";
  fs::create_directories(elsewhere);
  fs::create_directories(root / "run");
  // The link can be created only once its parent folder run exists. Its target must still be empty
  // at the end, which shows that no crop was written through the link.
  fs::create_directory_symlink(elsewhere, temp_folder());
  auto reply = vision_fix_page(context, request());
  ASSERT_FALSE(reply);
  EXPECT_THAT(reply.error(), HasSubstr("symbolic link"));
  EXPECT_THAT(recorder.stages(), ElementsAre("crop", "error"));
  EXPECT_TRUE(fs::is_empty(elsewhere));
  EXPECT_EQ(gemini.request_count(), 0u);
}

}  // namespace
}  // namespace pw::testing

// The built program: its arguments, exit statuses, one-line errors and the files it writes.
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include "core/child_process.hpp"
#include "core/files.hpp"
#include "core/json_record.hpp"
#include "support/inkpress_fixture.hpp"
#include "support/temp_dir.hpp"

namespace pw::inkpress {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Gives each test its own folder with a small page, its OCR record and a translation for block
// b001, then runs the program on them. Tests spoil one input at a time by changing the argument
// list or rewriting a file.
class InkpressProgram : public pw::testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    const Sample sample = generated(test_pages::PageKind::Tiny, root);
    sample_path = sample.path;
    ocr_path = root / "ocr.json";
    translation_path = root / "translation.json";
    // One record is written compact and the other indented, so a normal run reads both layouts.
    ASSERT_TRUE(write_file(ocr_path, json::to_compact(sample.ocr)));
    ASSERT_TRUE(write_file(translation_path, json::to_pretty(translation_payload({{"b001", "SALUT"}}))));
  }

  // The order is the program's own and tests replace entries by index: 0 is the image, 1 the OCR
  // record, 2 the translation, 3 the output, 6 the font scale and 11 the overlay. An empty overlay
  // path asks for none. Adding or moving an entry breaks those indexes and the count of sixteen.
  std::vector<std::string> arguments(const fs::path& output, const std::string& overlay = "") const {
    return {sample_path.string(),
            ocr_path.string(),
            translation_path.string(),
            output.string(),
            "14",
            "34",
            "0.86",
            "0.92",
            "bold",
            "true",
            "balanced",
            overlay,
            "balanced",
            "text_inpaint",
            "20",
            "#ffffff"};
  }

  // Sets no time limit, so a call that might block on its input should go through run_process with
  // a timeout, as the pipe cases do.
  static ProcessOutput run(const std::vector<std::string>& args) {
    return run_process(fs::path(PANELWRIGHT_HELPER_DIR) / "inkpress", args).value();
  }

  fs::path sample_path, ocr_path, translation_path;
};

TEST_F(InkpressProgram, AnyCountButSixteenPrintsTheUsageLine) {
  auto args = arguments(root / "out.png");
  args.pop_back();
  // Tries fifteen arguments and none at all. A wrong count exits with 2, which keeps it apart from
  // the 1 given for a bad value or file.
  for (const auto& call : {args, std::vector<std::string>{}}) {
    const ProcessOutput out = run(call);
    EXPECT_EQ(out.exit_code, 2);
    EXPECT_EQ(out.stderr_bytes, inkpress_usage_line() + "\n");
    EXPECT_EQ(out.stdout_bytes, "");
  }
  EXPECT_FALSE(path_exists(root / "out.png"));
}

TEST_F(InkpressProgram, FailuresAreOneLineOnStandardErrorAndWriteNothing) {
  const fs::path output = root / "out.png";
  auto bad_number = arguments(output);
  bad_number[6] = "big";
  auto no_image = arguments(output);
  no_image[0] = (root / "missing.png").string();
  auto not_an_image = arguments(output);
  not_an_image[0] = translation_path.string();
  // Valid JSON without the needed field: the error is placed at the closing brace, the 14th
  // character. In the translation file below, the wrong value 5 is the 18th.
  ASSERT_TRUE(write_file(root / "no_blocks.json", "{\"width\": 100}"));
  auto bad_ocr = arguments(output);
  bad_ocr[1] = (root / "no_blocks.json").string();
  ASSERT_TRUE(write_file(root / "bad_translation.json", "{\"translations\": 5}"));
  auto bad_translation = arguments(output);
  bad_translation[2] = (root / "bad_translation.json").string();
  auto no_translation = arguments(output);
  no_translation[2] = (root / "none.json").string();

  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {bad_number, "Invalid font scale: `big` is not a number"},
      {no_image, "Could not open image: " + no_image[0]},
      {not_an_image, "Could not open image: " + not_an_image[0]},
      {bad_ocr, "Could not read OCR JSON " + bad_ocr[1] + ": missing field `blocks` at line 1 column 14"},
      {bad_translation, "Could not read translation JSON " + bad_translation[2] +
                            ": invalid type: integer `5`, expected a sequence at line 1 column 18"},
      {no_translation,
       "Could not read translation JSON " + no_translation[2] + ": No such file or directory (os error 2)"}};
  // The cases share one output path, so the single check after the loop covers them all.
  for (const auto& [args, message] : cases) {
    const ProcessOutput out = run(args);
    EXPECT_EQ(out.exit_code, 1) << message;
    EXPECT_EQ(out.stderr_bytes, message + "\n");
  }
  EXPECT_FALSE(path_exists(output));
}

// A pipe would block the program and a device feed it without end; an output that is not a
// regular file is never replaced by the page.
TEST_F(InkpressProgram, FilesThatAreNotRegularFilesAreRefused) {
  const fs::path pipe = root / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const fs::path output = root / "out.png";
  const std::string not_regular = "Not a regular file";
  // The number is the argument that the pipe takes over, so inputs and both outputs are tried in
  // turn. The image case has the same message as a missing image, while the others give the
  // reason.
  const std::pair<std::size_t, std::string> cases[] = {
      {0, "Could not open image: " + pipe.string()},
      {1, "Could not read OCR JSON " + pipe.string() + ": " + not_regular},
      {2, "Could not read translation JSON " + pipe.string() + ": " + not_regular},
      {3, "Could not write " + pipe.string() + ": " + not_regular},
      {11, "Could not write " + pipe.string() + ": " + not_regular}};
  for (const auto& [position, message] : cases) {
    auto args = arguments(output);
    args[position] = pipe.string();
    // The time limit turns a blocked open or read into a failed test instead of a hung run.
    const auto out =
        run_process(fs::path(PANELWRIGHT_HELPER_DIR) / "inkpress", args, {.timeout = std::chrono::seconds(20)});
    ASSERT_TRUE(out);
    EXPECT_FALSE(out->timed_out) << "blocked on argument " << position;
    EXPECT_EQ(out->exit_code, 1);
    EXPECT_EQ(out->stderr_bytes, message + "\n");
    // Checked after each run, since an output moved into place over the pipe would leave a regular
    // file under its name.
    EXPECT_TRUE(fs::is_fifo(pipe));
  }
  auto args = arguments(output);
  args[1] = "/dev/zero";
  EXPECT_EQ(run(args).stderr_bytes, "Could not read OCR JSON /dev/zero: " + not_regular + "\n");
  // Here the output path is an existing folder, the test's own root.
  args = arguments(root);
  EXPECT_EQ(run(args).stderr_bytes, "Could not write " + root.string() + ": " + not_regular + "\n");
}

TEST_F(InkpressProgram, WritesThePageAndTheOverlayIntoNewFoldersAndNothingElse) {
  // Neither folder exists yet, so the program has to create both, including the nested one.
  const fs::path output = root / "rendered" / "deeper" / "page_001.png";
  const fs::path overlay = root / "overlays" / "page_001.bbox.png";
  const ProcessOutput out = run(arguments(output, overlay.string()));
  ASSERT_EQ(out.exit_code, 0) << out.stderr_bytes;
  EXPECT_EQ(out.stderr_bytes, "");
  const PageImage page = load_page_image(output).value();
  const PageImage source = load_page_image(sample_path).value();
  EXPECT_EQ(page.width(), source.width());
  EXPECT_EQ(page.height(), source.height());
  EXPECT_GT(cv::countNonZero(changed_pixels(page, source)), 50);
  // The overlay is compared with the rendered page rather than the source, so the lettering alone
  // cannot satisfy this check.
  EXPECT_GT(cv::countNonZero(changed_pixels(load_page_image(overlay).value(), page)), 50);
  // Counts the entries in the output folder: exactly one means that no temporary file stays beside
  // the page.
  EXPECT_EQ(std::distance(fs::directory_iterator(output.parent_path()), fs::directory_iterator()), 1);

  const fs::path second = root / "rendered" / "deeper" / "page_002.png";
  ASSERT_EQ(run(arguments(second)).exit_code, 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(output.parent_path()), fs::directory_iterator()), 2)
      << "no overlay without a path";
}

TEST_F(InkpressProgram, APageWithNothingToDrawIsACopyOfTheSource) {
  // Replaces the translation from SetUp with one for a block number that gives the page nothing to
  // draw. The run must still succeed and replace the older file.
  ASSERT_TRUE(write_file(translation_path, json::to_compact(translation_payload({{"b999", "nobody"}}))));
  ASSERT_TRUE(write_file(root / "out.png", "an older file"));
  ASSERT_EQ(run(arguments(root / "out.png")).exit_code, 0);
  // Compares decoded pixels, not file bytes, so the output may be encoded differently from the
  // source.
  EXPECT_EQ(
      cv::countNonZero(changed_pixels(load_page_image(root / "out.png").value(), load_page_image(sample_path).value())),
      0);
}

TEST_F(InkpressProgram, ReadsJpegAndWebpPagesAndOcrFilesInArrayFormWithoutSizes) {
  // Fields are given by position instead of by name, and the nulls leave values out. The page must
  // still come out 100 pixels wide.
  ASSERT_TRUE(write_file(ocr_path, "[null, null, [[\"b001\", \"HELLO\", 1, [16, 38, 69, 15]]]]"));
  for (const char* name : {"tiny.jpg", "tiny.webp"}) {
    ASSERT_TRUE(test_pages::make_test_page(test_pages::PageKind::Tiny, root / name));
    auto args = arguments(root / (std::string(name) + ".png"));
    args[0] = (root / name).string();
    const ProcessOutput out = run(args);
    ASSERT_EQ(out.exit_code, 0) << out.stderr_bytes;
    const PageImage page = load_page_image(args[3]).value();
    EXPECT_EQ(page.width(), 100);
    // The source is decoded from the same lossy file that the program read, so compression losses
    // do not count as changed pixels.
    EXPECT_GT(cv::countNonZero(changed_pixels(page, load_page_image(root / name).value())), 50) << name;
  }
}

TEST_F(InkpressProgram, RefusesPagesOverTheSizeLimitBeforeDecodingThem) {
  const fs::path huge = root / "huge.png";
  // Both sides are below 32767, so only the pixel count, 156 million against 150, can cause the
  // refusal. One bit per pixel keeps the test image cheap to create.
  PIX* pix = pixCreate(13000, 12000, 1);  // 156 megapixels, a small file
  ASSERT_EQ(pixWrite(huge.c_str(), pix, IFF_PNG), 0);
  pixDestroy(&pix);
  auto args = arguments(root / "out.png");
  args[0] = huge.string();
  const ProcessOutput out = run(args);
  EXPECT_EQ(out.exit_code, 1);
  EXPECT_EQ(out.stderr_bytes, "Image is too large to render: " + huge.string() +
                                  " is 13000x12000 pixels (at most 150 megapixels and 32767 pixels a side)\n");
}

}  // namespace
}  // namespace pw::inkpress

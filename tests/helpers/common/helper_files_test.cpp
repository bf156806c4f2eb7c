// What snipframe and lexiscan share about files: one failure line whatever a path holds, inputs
// and outputs that are not regular files refused, and outputs replaced whole or not at all.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/files.hpp"
#include "support/helper_programs.hpp"
#include "support/image_files.hpp"
#include "support/temp_dir.hpp"

namespace pw::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::MatchesRegex;

struct Helper {
  std::string name;
  std::string write_failure;  // the start of the line a failed write gives
  std::string too_large;      // the start of the line an image beyond the limits gives
  std::string limits;         // and its end
  // The arguments that read `image` and write `output`.
  std::vector<std::string> (*arguments)(const std::string& image, const std::string& output);
};

const Helper kHelpers[] = {
    {"snipframe", "Could not write crop: ", "Image is too large to crop: ",
     " pixels (at most 150 megapixels and 1000000 pixels a side)",
     [](const std::string& image, const std::string& output) {
       return std::vector<std::string>{image, output, "10", "10", "60", "20"};
     }},
    {"lexiscan", "Could not write OCR JSON: ", "Image is too large to read: ",
     " pixels (at most 150 megapixels and 32767 pixels a side)",
     [](const std::string& image, const std::string& output) {
       return std::vector<std::string>{image, output, "default", "en-US"};
     }},
};

class HelperFiles : public TempDirTest {
 protected:
  static std::string page() { return generated_page(test_pages::PageKind::Tiny).image.string(); }

  // Ends the helper if it blocks on a pipe, so a fault fails the test instead of hanging it.
  static ProcessOutput run(const std::string& name, const std::vector<std::string>& args) {
    auto out = run_process(built_helper(name), args, {.timeout = std::chrono::seconds(20)});
    EXPECT_TRUE(out.has_value());
    EXPECT_FALSE(out && out->timed_out) << name << " blocked";
    return out.value_or(ProcessOutput{});
  }

  fs::path fifo(const char* name) const {
    const fs::path path = root / name;
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
  }
};

TEST_F(HelperFiles, AFailureIsOneLineEvenWhenThePathHoldsLineBreaks) {
  const std::string missing = (root / "two\nlines\r.png").string();
  for (const Helper& helper : kHelpers) {
    const ProcessOutput out = run(helper.name, helper.arguments(missing, (root / "out").string()));
    EXPECT_EQ(out.exit_code, 1) << helper.name;
    EXPECT_EQ(out.stderr_bytes, "Could not open image: " + (root / "two lines .png").string() + "\n") << helper.name;
  }
}

// A sound image the user could shrink is not called one that cannot be opened.
TEST_F(HelperFiles, AnImageBeyondTheLimitsIsNamedWithItsSize) {
  const auto bilevel = [&](const char* name, int width, int height) {
    const fs::path path = root / name;
    Pix* pix = pixCreate(width, height, 1);  // a small file
    EXPECT_TRUE(write_pix(pix, path, IFF_PNG));
    pixDestroy(&pix);
    return path.string();
  };
  const std::string huge = bilevel("huge.png", 13000, 12000);  // 156 megapixels
  const std::string tall = bilevel("tall.png", 40, 40000);     // a side Tesseract cannot take
  for (const Helper& helper : kHelpers) {
    const ProcessOutput out = run(helper.name, helper.arguments(huge, (root / "out").string()));
    EXPECT_EQ(out.exit_code, 1) << helper.name;
    EXPECT_EQ(out.stderr_bytes, helper.too_large + huge + " is 13000x12000" + helper.limits + "\n");
    EXPECT_FALSE(path_exists(root / "out"));
  }
  const ProcessOutput out = run("lexiscan", kHelpers[1].arguments(tall, (root / "out").string()));
  EXPECT_EQ(out.stderr_bytes, "Image is too large to read: " + tall + " is 40x40000" + kHelpers[1].limits + "\n");
}

TEST_F(HelperFiles, InputsThatAreNotRegularFilesAreRefusedUnread) {
  const fs::path pipe = fifo("page.png");
  for (const Helper& helper : kHelpers) {
    for (const std::string& input : {pipe.string(), std::string("/dev/zero"), root.string()}) {
      const ProcessOutput out = run(helper.name, helper.arguments(input, (root / "out").string()));
      EXPECT_EQ(out.exit_code, 1) << helper.name << " " << input;
      EXPECT_EQ(out.stderr_bytes, "Could not open image: " + input + "\n");
    }
  }
}

TEST_F(HelperFiles, AnOutputThatIsNotARegularFileIsLeftAlone) {
  const fs::path pipe = fifo("out.pipe");
  ASSERT_TRUE(create_dirs(root / "folder"));
  for (const Helper& helper : kHelpers) {
    for (const fs::path& output : {pipe, root / "folder"}) {
      const ProcessOutput out = run(helper.name, helper.arguments(page(), output.string()));
      EXPECT_EQ(out.exit_code, 1) << helper.name << " " << output;
      EXPECT_EQ(out.stderr_bytes, helper.write_failure + "Not a regular file\n");
    }
    EXPECT_TRUE(fs::is_fifo(pipe)) << helper.name;
    EXPECT_TRUE(fs::is_directory(root / "folder")) << helper.name;
  }
}

// A full disk (here a file-size limit of zero) or a kill while writing leaves the earlier
// output as it was; readers that hold it open (here a second link) keep seeing it too.
TEST_F(HelperFiles, AnOutputIsReplacedWholeOrNotAtAll) {
  for (const Helper& helper : kHelpers) {
    const fs::path output = root / (helper.name + ".out");
    const fs::path held = root / (helper.name + ".held");
    ASSERT_TRUE(write_file(output, "earlier output"));
    fs::create_hard_link(output, held);
    const std::vector<std::string> args = helper.arguments(page(), output.string());
    std::vector<std::string> limited{"-c", "ulimit -f 0; exec \"$0\" \"$@\"", built_helper(helper.name).string()};
    limited.insert(limited.end(), args.begin(), args.end());
    const ProcessOutput full = run_process("/bin/sh", limited).value();
    EXPECT_FALSE(full.succeeded()) << helper.name;
    EXPECT_EQ(read_file_bytes(output).value(), "earlier output") << helper.name;

    ASSERT_EQ(run(helper.name, args).exit_code, 0) << helper.name;
    EXPECT_NE(read_file_bytes(output).value(), "earlier output") << helper.name;
    EXPECT_EQ(read_file_bytes(held).value(), "earlier output") << helper.name;
  }
}

}  // namespace
}  // namespace pw::testing

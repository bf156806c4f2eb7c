/*
 * Runs the built snipframe helper as a separate process and checks its exit code, its output
 * streams and the PNG it writes. The fixture's page has pixel colours that give away their own
 * coordinates, so a crop read back can be compared with the exact place it should come from.
 * Successful cuts are checked with expect_crop(). Refusals go through expect_failure(), which also
 * demands that no crop exists, so it must not follow a successful run to the same path in one
 * test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/files.hpp"
#include "support/helper_programs.hpp"
#include "support/image_files.hpp"
#include "support/temp_dir.hpp"

namespace pw::testing {
namespace {

using ::testing::MatchesRegex;

constexpr const char* kUsage = "Usage: snipframe <input-image> <output-png> <x> <y> <w> <h> [padding-ratio]\n";

// The expected cut in page pixels, after padding has been added and the page edges applied.
struct Crop {
  int left, top, width, height;
};

class Snipframe : public TempDirTest {
 protected:
  // A 1000 by 1500 page whose pixels encode their position, in the given format.
  std::string page(const char* extension = "png", int format = IFF_PNG) {
    // Each extension has its own file, drawn on the first call and reused by later calls in the
    // same test.
    const auto path = root / (std::string("page.") + extension);
    if (!path_exists(path)) {
      Pix* pix = position_coded_image(1000, 1500);
      EXPECT_TRUE(write_pix(pix, path, format));
      pixDestroy(&pix);
    }
    return path.string();
  }
  std::string out() const { return (root / "crop.png").string(); }

  ProcessOutput run(const std::vector<std::string>& args) {
    ProcessOutput result = run_built_helper("snipframe", args);
    EXPECT_EQ(result.stdout_bytes, "");
    return result;
  }

  void expect_failure(const std::vector<std::string>& args, const std::string& message) {
    const ProcessOutput result = run(args);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.stderr_bytes, message + "\n");
    EXPECT_FALSE(path_exists(out()));
  }

  // The written PNG is exactly the page's pixels inside the crop.
  void expect_crop(const std::string& output, const Crop& crop) {
    Pix* pix = pixRead(output.c_str());
    ASSERT_TRUE(pix) << output;
    EXPECT_EQ(pixGetWidth(pix), crop.width);
    EXPECT_EQ(pixGetHeight(pix), crop.height);
    for (const auto& [dx, dy] :
         {std::pair{0, 0}, {crop.width - 1, crop.height - 1}, {crop.width / 2, crop.height / 3}}) {
      l_int32 r = 0, g = 0, b = 0;
      pixGetRGBPixel(pix, dx, dy, &r, &g, &b);
      const int x = crop.left + dx, y = crop.top + dy;
      EXPECT_EQ(r, x % 256);
      EXPECT_EQ(g, y % 256);
      // Red and green wrap every 256 pixels, so blue holds the block numbers. For x 600 and y 700
      // the pixel is 88, 188 and 16 * 2 + 2 = 34.
      EXPECT_EQ(b, 16 * (x / 256) + y / 256);
    }
    pixDestroy(&pix);
  }
};

// The padding is a share of the rectangle, but at least 40 pixels. In the first case 0.22 * 300 =
// 66, so left is 100 - 66 = 34 and the width 300 + 2 * 66 = 432. A size of zero or less counts as
// 1, giving 1 + 2 * 40 = 81. Rounding comes after the subtraction: 150.5 - 60.5 is a width of 90,
// while the left edge 60.5 becomes 60.
TEST_F(Snipframe, CutsThePaddedRectangle) {
  const struct {
    std::vector<std::string> rect;
    Crop crop;
  } cases[] = {
      {{"100", "200", "300", "50"}, {34, 134, 432, 182}},
      {{"10.5", "20.25", "30.2", "8"}, {0, 0, 81, 69}},
      {{"100.5", "300", "10", "10"}, {60, 260, 90, 90}},
      {{"900", "1400", "300", "300"}, {834, 1334, 166, 166}},  // cut short at the corner, not shifted
      {{"100", "200", "0", "0"}, {60, 160, 81, 81}},
      {{"100", "200", "-20", "-1e3"}, {60, 160, 81, 81}},
      {{"100", "200", "300", "50", "0.5"}, {0, 50, 550, 350}},
      {{"100", "200", "300", "50", "-1"}, {60, 160, 380, 130}},
      {{"100", "200", "300", "50", "wide", "extra"}, {34, 134, 432, 182}},  // a word is the default ratio
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{page(), out()};
    args.insert(args.end(), c.rect.begin(), c.rect.end());
    const ProcessOutput result = run(args);
    ASSERT_EQ(result.exit_code, 0) << result.stderr_bytes;
    EXPECT_EQ(result.stderr_bytes, "");
    expect_crop(out(), c.crop);
  }
}

TEST_F(Snipframe, ReadsJpegAndWebpPages) {
  for (const auto& [extension, format] : {std::pair{"jpg", IFF_JFIF_JPEG}, std::pair{"webp", IFF_WEBP}}) {
    const ProcessOutput result = run({page(extension, format), out(), "100", "200", "300", "50"});
    ASSERT_EQ(result.exit_code, 0) << result.stderr_bytes;
    Pix* pix = pixRead(out().c_str());
    ASSERT_TRUE(pix);
    // JPEG does not keep exact pixel values, so only the size is compared here.
    EXPECT_EQ(pixGetWidth(pix), 432);
    EXPECT_EQ(pixGetHeight(pix), 182);
    pixDestroy(&pix);
  }
}

TEST_F(Snipframe, FewerThanSixArgumentsGiveTheUsage) {
  const ProcessOutput result = run({page(), out(), "1", "2", "3"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.stderr_bytes, kUsage);
  EXPECT_FALSE(path_exists(out()));
}

TEST_F(Snipframe, NumbersAreCheckedBeforeTheImage) {
  const std::string missing = (root / "missing.png").string();
  for (const std::string bad : {"12px", " 12", ""}) {
    // The image is missing too, so getting the rectangle message shows that the numbers are read
    // first.
    expect_failure({missing, out(), bad, "2", "3", "4"}, "Invalid crop rectangle");
    expect_failure({missing, out(), "1", "2", "3", bad}, "Invalid crop rectangle");
  }
}

TEST_F(Snipframe, ImageFailures) {
  ASSERT_TRUE(write_file(root / "notes.png", "not an image"));
  ASSERT_TRUE(write_file(root / "cut.png", read_file_bytes(page()).value().substr(0, 200)));
  // A header claiming 400 million pixels is refused as an image that cannot be opened, while the
  // page cut after 200 bytes gets as far as the decode error.
  ASSERT_TRUE(write_file(root / "huge.png", png_header_only(20000, 20000)));
  const auto path = [&](const char* name) { return (root / name).string(); };
  expect_failure({path("missing.png"), out(), "1", "2", "3", "4"}, "Could not open image: " + path("missing.png"));
  // This device never ends, so the helper must give up without reading all of it.
  expect_failure({"/dev/zero", out(), "1", "2", "3", "4"}, "Could not open image: /dev/zero");
  expect_failure({path("notes.png"), out(), "1", "2", "3", "4"}, "Could not open image: " + path("notes.png"));
  expect_failure({path("huge.png"), out(), "1", "2", "3", "4"}, "Could not open image: " + path("huge.png"));
  expect_failure({path("cut.png"), out(), "1", "2", "3", "4"}, "Could not decode image: " + path("cut.png"));
  expect_failure({page(), out(), "2000", "300", "10", "10"}, "Could not crop image");
}

// Black pixels under full transparency: a crop flattened on black would hide the black text.
TEST_F(Snipframe, TransparencyIsKeptOrLaidOverWhite) {
  Pix* opaque = pixRead(generated_page(test_pages::PageKind::Tiny).image.c_str());
  ASSERT_TRUE(opaque);
  Pix* transparent = transparent_over_black(opaque);
  pixDestroy(&opaque);
  ASSERT_TRUE(write_pix(transparent, root / "alpha.png", IFF_PNG));
  pixDestroy(&transparent);
  ASSERT_EQ(run({(root / "alpha.png").string(), out(), "10", "10", "20", "20"}).exit_code, 0);
  Pix* crop = pixRead(out().c_str());
  ASSERT_TRUE(crop);
  Pix* rgba = pixConvertTo32(crop);
  l_uint32 corner = 0;
  // The rectangle at 10, 10 is padded past the page edge, so the crop starts at the page's own top
  // left pixel.
  pixGetPixel(rgba, 0, 0, &corner);  // blank page there
  l_int32 r = 0, g = 0, b = 0, a = 0;
  extractRGBAValues(corner, &r, &g, &b, &a);
  // Alpha counts only when the PNG stores four samples per pixel; otherwise the pixel has to be
  // plain white.
  const bool kept = pixGetSpp(crop) == 4 && a == 0;
  EXPECT_TRUE(kept || (r == 255 && g == 255 && b == 255)) << r << " " << g << " " << b << " alpha " << a;
  pixDestroy(&rgba);
  pixDestroy(&crop);
}

TEST_F(Snipframe, OutputFolders) {
  const auto nested = root / "x" / "y" / "crop.png";
  ASSERT_EQ(run({page(), nested.string(), "100", "200", "300", "50"}).exit_code, 0);
  expect_crop(nested.string(), {34, 134, 432, 182});

  // A plain file stands where a folder is needed, so the write fails. The pattern leaves the
  // reason open but insists on a single line.
  ASSERT_TRUE(write_file(root / "file", "x"));
  const ProcessOutput result = run({page(), (root / "file" / "crop.png").string(), "100", "200", "300", "50"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_THAT(result.stderr_bytes, MatchesRegex("Could not write crop: [^\n]+\n"));
}

}  // namespace
}  // namespace pw::testing

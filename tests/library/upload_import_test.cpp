/*
 * Exercises turning picked image files into a stored chapter: ordering paths by file name,
 * checking extensions, copying the bytes and writing the chapter record. The fixture builds a
 * fresh temporary directory per test, with a "picked" folder as the source side and the context's
 * chapters folder as the destination. Calls go through upload(), and the returned ChapterMeta is
 * then compared with what is on disk. The last tests start one step earlier, at the file chooser,
 * and follow names that are not UTF-8 through to the copied pages.
 */
#include "library/upload_import.hpp"

#include <gtest/gtest.h>

#include "core/text.hpp"
#include "library/chapter_store.hpp"
#include "support/library_context.hpp"

namespace pw {
namespace {

using namespace testing_support;
using Paths = std::vector<std::string>;

class UploadTest : public ::testing::Test {
 protected:
  TempDir temp;
  // Built from temp.path(), so it must stay declared after temp: members are initialised in
  // declaration order.
  LibraryContext context = context_in(temp.path());

  // Returns the same path string each time it is given the same name, rewriting the file.
  // PerFileErrors relies on that to build both the input and the expected message. Empty bytes
  // store the name as the content.
  std::string source(const std::string& name, std::string_view bytes = "img") {
    const fs::path path = temp.path() / "picked" / name;
    put_file(path, bytes.empty() ? std::string(name) : std::string(bytes));
    return path.string();
  }
  fs::path folder(const std::string& id) { return chapters_folder(context) / id; }
  // The language is passed with outer spaces on purpose: it must be stored exactly as given, while
  // titles are trimmed.
  Result<ChapterMeta> upload(Paths paths, std::string_view manga = "Blue Harbor", std::string_view chapter = "Ch 2") {
    return upload_files(context, manga, chapter, std::move(paths), "  thai ");
  }
};

TEST(UploadOrder, NaturalOrderOfFileNames) {
  // Digit runs compare by value, so 01, 1 and 001 tie and the text after them decides: 001.png
  // follows 1.jpg. Likewise page2 precedes page10, which plain text order would reverse. "/" has
  // no file name and comes first.
  Paths paths{"/a/page10.png", "/b/page2.png", "/c/Page1.png", "/d/01.jpg", "/e/1.jpg",
              "/f/001.png",    "/g/b/02.jpg",  "/h/a/02.jpg",  "/i/x.png",  "/"};
  sort_upload_paths(paths);
  EXPECT_EQ(paths, (Paths{"/", "/d/01.jpg", "/e/1.jpg", "/f/001.png", "/g/b/02.jpg", "/h/a/02.jpg", "/c/Page1.png",
                          "/b/page2.png", "/a/page10.png", "/i/x.png"}));
}

TEST(UploadExtension, AcceptsTheFourImageTypesInAnyCase) {
  const std::pair<const char*, const char*> accepted[] = {
      {"a.png", "png"}, {"b.JPG", "jpg"}, {"cover.JPEG", "jpeg"}, {"x/y.WebP", "webp"}, {"dir.png/", "png"}};
  for (const auto& [path, extension] : accepted) EXPECT_EQ(normalized_upload_extension(path), extension) << path;
  // The message shows the extension in lower case. "a." does have a dot, so it counts as an
  // unsupported type and not as a missing extension.
  EXPECT_EQ(normalized_upload_extension("scan.GIF").error(), "Unsupported file type '.gif'. Use PNG, JPG, or WebP.");
  EXPECT_EQ(normalized_upload_extension("a.").error(), "Unsupported file type '.'. Use PNG, JPG, or WebP.");
  // A name that is only ".png" is a hidden file without an extension, and the last component of
  // "a.png/.." is "..", so neither counts as an image.
  for (const char* path : {"README", "/pics/.png", "a.png/..", ""}) {
    EXPECT_EQ(normalized_upload_extension(path).error(), std::string("File has no extension: ") + path) << path;
  }
}

TEST_F(UploadTest, CopiesTheFilesInOrderAndWritesTheRecord) {
  // Listed in reverse page order, with contents that tell which source ended up as which page.
  const Paths paths{source("page10.png", "ten"), source("page2.JPEG", "two"), source("page1.webp", "one")};
  // An unusual mode, 0640, so the check on page_003.png can tell a carried-over mode from a
  // default one.
  fs::permissions(paths[0], fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  auto imported = upload(paths, "  Blue Harbor ", " Ch 2\n");
  ASSERT_TRUE(imported) << imported.error();
  EXPECT_EQ(imported->chapter_id, "blue_harbor_ch_2");
  EXPECT_EQ(imported->source_url, "uploaded");
  EXPECT_EQ(imported->title, "Ch 2");
  EXPECT_EQ(imported->manga_title, "Blue Harbor");
  EXPECT_EQ(imported->target_language, "  thai ");
  EXPECT_EQ(imported->status, "uploaded");
  EXPECT_EQ(imported->page_count, 3u);
  EXPECT_EQ(imported->created_at, kFixedTimeText);
  const fs::path images = folder("blue_harbor_ch_2") / "a1340c";
  const std::vector<std::pair<std::string, std::string>> files{
      {"page_001.webp", "one"}, {"page_002.jpeg", "two"}, {"page_003.png", "ten"}};
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(imported->pages[i].original_path, (images / files[i].first).string());
    EXPECT_EQ(imported->pages[i].status, PageStatus::Downloaded);
    EXPECT_EQ(file_bytes(images / files[i].first), files[i].second);
  }
  EXPECT_EQ(fs::status(images / "page_003.png").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Comparing the serialised forms covers each field the record writes, so a field lost on the way
  // to disk shows up here.
  auto stored = read_chapter(folder("blue_harbor_ch_2"));
  ASSERT_TRUE(stored) << stored.error();
  EXPECT_EQ(json::to_compact(*stored), json::to_compact(*imported));
}

TEST_F(UploadTest, TheSamePathTwiceGivesTwoPages) {
  const std::string file = source("a.png");
  auto imported = upload({file, file});
  ASSERT_TRUE(imported) << imported.error();
  EXPECT_EQ(imported->page_count, 2u);
}

TEST_F(UploadTest, ChecksInOrderBeforeCreatingAnything) {
  // Each call leaves the later faults in place, so the message reveals which check comes first:
  // manga title, chapter title, then the file list.
  EXPECT_EQ(upload({}, " ", " ").error(), "Manga title is required.");
  EXPECT_EQ(upload({}, "M", "").error(), "Chapter title is required.");
  EXPECT_EQ(upload({}, "M", "C").error(), "Choose at least one image file.");
  put_file(folder("m_c") / "mine.txt", "kept");
  // The file itself is valid, so only the existing folder can cause the refusal; "M" and "C" give
  // the id m_c.
  EXPECT_EQ(upload({source("1.png")}, "M", "C").error(),
            "Chapter id 'm_c' already exists. Please change the chapter title.");
  EXPECT_FALSE(fs::exists(folder("m_c") / "a1340c"));
  EXPECT_EQ(file_bytes(folder("m_c") / "mine.txt"), "kept") << "a folder the import did not create stays";
}

TEST_F(UploadTest, AFailingFileRemovesTheNewFolderSoARetryWorks) {
  const std::string missing = (temp.path() / "picked" / "3.png").string();
  EXPECT_EQ(upload({source("1.png"), source("2.png"), missing, source("4.png")}).error(), "File not found: " + missing);
  EXPECT_FALSE(fs::exists(folder("blue_harbor_ch_2")));
  // Uses the same titles as the failed call, so a leftover folder would make this one fail with
  // "already exists".
  auto retried = upload({source("1.png"), source("2.png")});
  ASSERT_TRUE(retried) << retried.error();
  EXPECT_EQ(retried->page_count, 2u);
}

TEST_F(UploadTest, PerFileErrors) {
  const fs::path dangling = temp.path() / "picked" / "dangling.png";
  fs::create_directories(dangling.parent_path());
  fs::create_symlink(temp.path() / "nothing.png", dangling);
  const fs::path folder_named_png = temp.path() / "picked" / "x.png";
  fs::create_directories(folder_named_png);
  // The leading space makes a different path, which must not be trimmed. The directory named x.png
  // passes the extension check and fails only at the copy; its expected text stops before the
  // system's own reason, hence the prefix comparison.
  const std::pair<std::string, std::string> cases[] = {
      {" " + source("a.png"), "File not found:  " + source("a.png")},
      {dangling.string(), "File not found: " + dangling.string()},
      {source("scan.GIF"), "Unsupported file type '.gif'. Use PNG, JPG, or WebP."},
      {source("README"), "File has no extension: " + source("README")},
      {folder_named_png.string(), "Could not copy " + folder_named_png.string() + ": "},
  };
  int n = 0;
  for (const auto& [path, error] : cases) {
    // A new chapter title per case (C1, C2 and so on) keeps one case from colliding with another's
    // id.
    auto failed = upload({path}, "M", "C" + std::to_string(++n));
    ASSERT_FALSE(failed) << path;
    EXPECT_TRUE(failed.error().starts_with(error)) << failed.error();
  }
}

class FixedChooser : public FileChooser {
 public:
  // Taking a Result lets a test hand in either a list of paths or a failure.
  explicit FixedChooser(Result<std::vector<fs::path>> answer) : answer_(std::move(answer)) {}
  Result<std::vector<fs::path>> choose_image_files() override { return answer_; }

 private:
  Result<std::vector<fs::path>> answer_;
};

TEST_F(UploadTest, FilesWhoseNamesAreNotUtf8TravelAsFileUris) {
  const std::string cp932 = source("\x83\x79\x81\x5b\x83\x57 1%.png", "sjis");  // "ページ 1%.png" in CP932
  // "%41" would turn into "A" if plain paths were percent-decoded like file URIs.
  const std::string plain = source("2%41 #?.png", "plain");
  FixedChooser picked(std::vector<fs::path>{cp932, plain});
  const Paths chosen = choose_upload_files(picked).value();
  EXPECT_TRUE(chosen[0].starts_with("file:///")) << chosen[0];
  EXPECT_TRUE(is_valid_utf8(chosen[0]));
  EXPECT_EQ(chosen[1], plain) << "a UTF-8 path stays plain, percent signs and all";

  auto imported = upload(chosen);
  ASSERT_TRUE(imported) << imported.error();
  const fs::path images = folder("blue_harbor_ch_2") / "a1340c";
  // The name starting with the digit 2 sorts before the one starting with byte 0x83, although it
  // was chosen second. Sorting the escaped URI text would compare "%" with "2" and reverse them.
  EXPECT_EQ(file_bytes(images / "page_001.png"), "plain");
  EXPECT_EQ(file_bytes(images / "page_002.png"), "sjis");

  // %FF decodes to a byte that is not valid UTF-8, so the message shows the plain path with U+FFFD
  // in its place.
  const std::string missing = "file://" + (temp.path() / "picked").string() + "/%FFgone.png";
  EXPECT_EQ(upload({missing}, "M", "C").error(),
            "File not found: " + (temp.path() / "picked").string() + "/\uFFFDgone.png");
}

TEST(ChooseUploadFiles, ReturnsTheChosenPathsWhole) {
  // The empty path is dropped, the space before 01.png is kept, and only the path with byte 0xFF
  // becomes a URI.
  FixedChooser picked(std::vector<fs::path>{"/home/u/My Scans/ 01.png", "", "/home/u/My Scans/b\xff.png"});
  EXPECT_EQ(choose_upload_files(picked), (Paths{"/home/u/My Scans/ 01.png", "file:///home/u/My%20Scans/b%FF.png"}));
  // Cancelling is a success with an empty list, not an error.
  FixedChooser cancelled(std::vector<fs::path>{});
  EXPECT_EQ(choose_upload_files(cancelled), Paths{});
  FixedChooser broken(fail("no display"));
  EXPECT_EQ(choose_upload_files(broken).error(), "Could not open file picker: no display");
}

}  // namespace
}  // namespace pw

/*
 * Runs the web import against a fake site, from fetching the reader page through downloading its
 * images to the finished chapter folder. The fixture serves a small page with three usable images;
 * tests change single answers with serve() and fail(), then look at the result, the disk and the
 * site's request log. The log proves what was fetched, in which order and with which headers, and
 * that refused imports fetch nothing. Several tests also fix what may remain in the chapters
 * folder after a failure or a killed run.
 */
#include "library/web_import.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "fakes/fake_web_site.hpp"
#include "library/chapter_store.hpp"
#include "support/library_context.hpp"

namespace pw {
namespace {

using namespace testing_support;

// Yields three pages from six addresses: the icon is an href, the logo is a blocked word, and the
// second 1.png is a duplicate. The images appear as 3, 1, 2, so the import has to sort them.
constexpr const char* kReader = R"(<html><head><link rel="icon" href="/favicon.png">
<img src="/static/logo.png"></head><body>
<img class="page" data-src="img/3.JPG"><img class="page" src="img/1.png?w=1&amp;h=2">
<img srcset="img/2.webp 1x, img/2-hd.webp 2x"><img src="img/1.png?w=1&amp;h=2"></body></html>)";

class WebImportTest : public ::testing::Test {
 protected:
  TempDir temp;
  fakes::FakeWebSite site;
  LibraryContext context = context_in(temp.path());

  void SetUp() override {
    site.serve("/read/ch1", kReader, "text/html");
    // Registered without a query, yet it answers the page's request for 1.png?w=1&h=2.
    site.serve("/read/img/1.png", "one", "image/png");
    site.serve("/read/img/2.webp", "two", "image/webp");
    site.serve("/read/img/3.JPG", "three", "image/jpeg");
  }
  std::string page_url() const { return site.url("/read/ch1"); }
  fs::path folder(const std::string& id) { return chapters_folder(context) / id; }
  Result<ChapterMeta> import(std::string_view url, std::string_view manga = "Blue Harbor",
                             std::string_view chapter = "Chapter 1") {
    // Keeps only the chapter and drops the skipped count; the test that needs skipped_images calls
    // import_web_chapter itself.
    return TRY(import_web_chapter(context, url, manga, chapter, "  thai ")).chapter;
  }
};

TEST_F(WebImportTest, ImportsThePageImagesInPageOrder) {
  // Whitespace around the address and both titles must be gone from the record, while the language
  // keeps its spaces.
  auto imported = import("  " + page_url() + "\n", " Blue Harbor ", "\tChapter 1 ");
  ASSERT_TRUE(imported) << imported.error();
  EXPECT_EQ(imported->chapter_id, "web_blue_harbor_chapter_1");
  EXPECT_EQ(imported->source_url, page_url());
  EXPECT_EQ(imported->title, "Chapter 1");
  EXPECT_EQ(imported->manga_title, "Blue Harbor");
  EXPECT_EQ(imported->target_language, "  thai ");
  EXPECT_EQ(imported->status, "web_imported");
  EXPECT_EQ(imported->page_count, 3u);
  EXPECT_EQ(imported->created_at, kFixedTimeText);
  const fs::path images = folder("web_blue_harbor_chapter_1") / "a1340c";
  const std::vector<std::pair<std::string, std::string>> files{
      {"page_001.png", "one"}, {"page_002.webp", "two"}, {"page_003.jpg", "three"}};
  // Must stop the test on a mismatch, since the loop below indexes pages by the number of expected
  // files.
  ASSERT_EQ(imported->pages.size(), 3u);
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(imported->pages[i].original_path, (images / files[i].first).string());
    EXPECT_EQ(file_bytes(images / files[i].first), files[i].second);
  }
  auto stored = read_chapter(folder("web_blue_harbor_chapter_1"));
  ASSERT_TRUE(stored) << stored.error();
  EXPECT_EQ(json::to_compact(*stored), json::to_compact(*imported));

  const auto requests = site.requests();
  // One page plus three images: the duplicate is not fetched again and the logo not at all.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].path, "/read/ch1");
  // The page request carries its own user agent and no referer; the image requests after it name
  // the page as their referer.
  EXPECT_EQ(requests[0].user_agent, "PanelwrightMVP/0.1");
  EXPECT_EQ(requests[0].referer, "");
  // The "&amp;" in the HTML has to reach the server as a plain "&".
  EXPECT_EQ(requests[1].target, "/read/img/1.png?w=1&h=2");
  for (std::size_t i = 1; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].user_agent, "Mozilla/5.0 Panelwright/0.1");
    EXPECT_EQ(requests[i].referer, page_url());
  }
}

TEST_F(WebImportTest, ASecondImportWithTheSameTitlesIsRefusedBeforeAnyFetch) {
  ASSERT_TRUE(import(page_url()));
  // Empties the log of the first import, so any entry seen afterwards belongs to the refused one.
  site.clear_requests();
  EXPECT_EQ(import(page_url()).error(),
            "Chapter id 'web_blue_harbor_chapter_1' already exists. Please change the chapter title.");
  EXPECT_TRUE(site.requests().empty());
}

TEST_F(WebImportTest, ChecksTheUrlThenTheTitles) {
  // The ftp case also has empty titles, which shows that the address is checked first. An
  // upper-case scheme is refused, and a UUID in the path triggers the MangaDex message whatever
  // the host.
  const std::tuple<std::string, std::string, std::string, std::string> cases[] = {
      {"HTTP://example.test/ch1", "M", "C", "Use a valid http or https URL."},
      {"ftp://example.test/ch1", "", "", "Use a valid http or https URL."},
      {"https://reader.test/c/A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D/1", "M", "C",
       "This looks like a MangaDex URL. Use Start directly."},
      {"https://reader.test/ch1", " ", "C", "Manga title is required."},
      {"https://reader.test/ch1", "M", "\t", "Chapter title is required."},
  };
  for (const auto& [url, manga, chapter, error] : cases) EXPECT_EQ(import(url, manga, chapter).error(), error) << url;
  EXPECT_TRUE(site.requests().empty());
}

TEST_F(WebImportTest, TooFewImagesOrAFailedPageFetchCreateNoChapterFolder) {
  // The logo is filtered out, leaving one image, and one is too few to make a chapter.
  site.serve("/one", R"(<img src="only/1.png"><img src="/logo.png">)", "text/html");
  EXPECT_EQ(import(site.url("/one")).error(), "Could not find enough manga page images from this URL.");
  auto missing = import(site.url("/missing"));
  ASSERT_FALSE(missing);
  // curl exits with 22 when the server answers with an HTTP error; only the start is compared
  // because curl's own text follows.
  EXPECT_TRUE(missing.error().starts_with("Web page request failed: curl: (22)")) << missing.error();
  EXPECT_FALSE(fs::exists(folder("web_blue_harbor_chapter_1")));
}

TEST_F(WebImportTest, AnImageThatCannotBeFetchedIsSkippedAndCounted) {
  // A page in another encoding, an address with a space, and one image the site does not give.
  site.serve("/read/ch1",
             "<p>\xB0\xA1</p><img src=\"img/1.png\"><img src=\"" + site.url("/read/img/two 2.webp") +
                 "\"><img src=\"img/3.JPG\">",
             "text/html");
  site.serve("/read/img/two 2.webp", "two", "image/webp");  // the server decodes the "%20"
  // Two of the three images still arrive, which is enough, so this failure is counted and does not
  // end the import.
  site.fail("/read/img/3.JPG", 404);
  auto imported = import_web_chapter(context, page_url(), "Blue Harbor", "Chapter 1", "");
  ASSERT_TRUE(imported) << imported.error();
  EXPECT_EQ(imported->skipped_images, 1u);
  EXPECT_EQ(imported->chapter.page_count, 2u);
  const fs::path images = folder("web_blue_harbor_chapter_1") / "a1340c";
  EXPECT_EQ(file_bytes(images / "page_001.png"), "one");
  EXPECT_EQ(file_bytes(images / "page_002.webp"), "two");
  // Exactly two entries: the failed download leaves no partial file beside the pages.
  EXPECT_EQ(std::distance(fs::directory_iterator(images), fs::directory_iterator()), 2);
}

TEST_F(WebImportTest, TooFewFetchedImagesFailWithTheDownloadErrorAndLeaveNothing) {
  // With 1.png and 3.JPG failing only 2.webp arrives, one short of the two a chapter needs.
  site.fail("/read/img/1.png", 404);
  site.fail("/read/img/3.JPG", 404);
  auto failed = import(page_url());
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().starts_with("Web image download failed: curl: (22)")) << failed.error();
  EXPECT_TRUE(fs::is_empty(chapters_folder(context))) << "neither the chapter nor its staging folder stays";

  // Serving the address again replaces its failure. 3.JPG still fails, so the retry succeeds with
  // two pages, under titles that would be refused had the folder stayed.
  site.serve("/read/img/1.png", "one", "image/png");
  auto retried = import(page_url());
  ASSERT_TRUE(retried) << retried.error();
  EXPECT_EQ(retried->page_count, 2u);
}

TEST_F(WebImportTest, AnImportKilledOutrightNeverBlocksTheNextOne) {
  // What a killed import leaves: its staging folder with a half-downloaded page. Another one
  // still running holds the lock on its own.
  const fs::path killed = chapters_folder(context) / ".import-999999-0";
  put_file(killed / "a1340c" / "page_001.download", "half");
  // Has the same kind of name as the killed one, so the lock is what must save it from removal.
  const fs::path running = chapters_folder(context) / ".import-999999-1";
  ASSERT_TRUE(create_dirs(running));
  const int lock = ::open(running.c_str(), O_RDONLY | O_DIRECTORY);
  // A flock lock belongs to the open file description, so it also holds against a separate open of
  // the folder within this same process.
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);

  // The lock has to be held for the whole call, so the descriptor is closed only afterwards.
  auto imported = import(page_url());
  ::close(lock);
  ASSERT_TRUE(imported) << imported.error();
  EXPECT_FALSE(fs::exists(killed));
  EXPECT_TRUE(fs::exists(running));
  EXPECT_TRUE(fs::exists(folder("web_blue_harbor_chapter_1") / "chapter.json"));
}

}  // namespace
}  // namespace pw

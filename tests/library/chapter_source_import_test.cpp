/*
 * Tests the import of a MangaDex chapter, from finding the id in pasted text to the stored record
 * and page images. The parsing and title rules are tested on their own, and the download tests run
 * download_chapter() against a fake site whose address replaces the real API. An import asks for
 * the image server first, then for the metadata, then for each page in order. Missing metadata
 * only changes the titles, while a failed server reply or page fails the import. The fake's
 * request log shows what was fetched and what was not.
 */
#include "library/chapter_source_import.hpp"

#include <gtest/gtest.h>

#include "fakes/fake_chapter_source.hpp"
#include "library/chapter_store.hpp"
#include "support/library_context.hpp"

namespace pw {
namespace {

using namespace testing_support;

constexpr const char* kId = "a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d";

TEST(ParseChapterId, FindsTheFirstUuidAsWritten) {
  // The first UUID wins wherever it stands, even one after "title/" with the chapter's own id
  // behind it. Its letter case is kept, because the id later names the folder and the requests.
  const std::pair<const char*, const char*> cases[] = {
      {"a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d", kId},
      {"https://mangadex.org/chapter/a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d/2", kId},
      {"see A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D and 00000000-0000-0000-0000-000000000000",
       "A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D"},
      {"title/11111111-2222-3333-4444-555555555555/chapter/a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d",
       "11111111-2222-3333-4444-555555555555"},
  };
  for (const auto& [text, id] : cases) EXPECT_EQ(parse_chapter_id(text), id) << text;
  // Near misses are refused: the second text is one digit short in the last group, and the third
  // starts with a letter that is not hexadecimal.
  for (const char* text : {"", "https://mangadex.org/chapter/a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5",
                           "g1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d"}) {
    EXPECT_EQ(parse_chapter_id(text).error(), "Could not find MangaDex chapter id in URL") << text;
  }
}

TEST(ChapterSourceTitles, ChapterTitleFromNumberAndTitle) {
  // The optional reply tells missing metadata apart from metadata that has neither a number nor a
  // title.
  const auto metadata = [](std::optional<std::string> number, std::optional<std::string> title) {
    ChapterResponse reply;
    reply.data.attributes.chapter = std::move(number);
    reply.data.attributes.title = std::move(title);
    return std::optional(reply);
  };
  EXPECT_EQ(chapter_title(metadata("12", "Return"), kId), "Chapter 12 - Return");
  EXPECT_EQ(chapter_title(metadata("12", std::nullopt), kId), "Chapter 12");
  EXPECT_EQ(chapter_title(metadata("12", ""), kId), "Chapter 12");
  // A title standing alone is passed on with its spaces. An empty number or title counts as
  // absent, and with neither the first eight characters of the id are used.
  EXPECT_EQ(chapter_title(metadata(std::nullopt, " Return "), kId), " Return ");
  EXPECT_EQ(chapter_title(metadata("", ""), kId), "MangaDex chapter a1b2c3d4");
  EXPECT_EQ(chapter_title(std::nullopt, "ABCDEF12-0000"), "MangaDex chapter ABCDEF12");
}

TEST(ChapterSourceTitles, MangaTitlePrefersANonBlankEnglishTitle) {
  EXPECT_EQ(manga_main_title({{"en", " Blue "}, {"ja", "青"}}), " Blue ");
  // Blank means only white space, which makes English give way to another language. The chosen
  // title itself is not trimmed.
  EXPECT_EQ(manga_main_title({{"en", " \t"}, {"ja", " 青 "}}), " 青 ");
  EXPECT_EQ(manga_main_title({{"en", ""}, {"ja", "  "}}), std::nullopt);
  EXPECT_EQ(manga_main_title({}), std::nullopt);

  // The first manga entry has no attributes, so there is no title, although a later entry has one.
  // The author entry before it is passed over.
  auto reply = json::read<ChapterResponse>(
      R"({"data":{"attributes":{},"relationships":[{"type":"author"},{"type":"manga"},
          {"type":"manga","attributes":{"title":{"en":"Later"}}}]}})");
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(manga_title(*reply), std::nullopt) << "only the first manga relationship counts";
  // A title of the wrong type makes the whole reply unreadable, even in a relationship that is not
  // a manga.
  EXPECT_FALSE(json::read<ChapterResponse>(
      R"({"data":{"attributes":{},"relationships":[{"type":"tag","attributes":{"title":"x"}}]}})"));
}

TEST(ChapterSourceTitles, ImageServerMustBeAPlainHttpUrl) {
  for (const char* ok : {"https://uploads.test", "http://127.0.0.1:9/x"})
    EXPECT_TRUE(usable_image_server_url(ok)) << ok;
  // The address becomes part of a curl command line, where a leading dash would be taken as an
  // option. Spaces and control characters are refused as well, including U+0085 written as two
  // bytes, and the scheme must be in lower case.
  for (const char* bad : {"file:///etc", "-K/etc/passwd", "ftp://x.test", "https://a.test/ b", "https://a.test\n",
                          "https://a.test/\x7f", "https://a.test/\xc2\x85", "HTTPS://a.test"}) {
    EXPECT_FALSE(usable_image_server_url(bad)) << bad;
  }
}

// Gives each test its own data folder and its own fake site. Tests add the chapters to be served
// and then call download_chapter() with the context.
class DownloadChapterTest : public ::testing::Test {
 protected:
  TempDir temp;
  fakes::FakeChapterSource source;
  // Built from temp, so it has to be declared after it: members are initialised in the order of
  // declaration.
  LibraryContext context = context_in(temp.path());

  // Sends API requests to the fake site instead of the public one.
  void SetUp() override { context.mangadex_api_base_url = source.url(); }
  fs::path folder(const std::string& id) { return chapters_folder(context) / id; }
  fakes::SourceChapter chapter(std::vector<std::string> files) {
    fakes::SourceChapter c;
    c.id = kId;
    c.files = std::move(files);
    return c;
  }
  std::size_t image_fetches() const {
    std::size_t n = 0;
    // Only image paths start with /data/, so the two API requests are not counted.
    for (const auto& r : source_site().requests()) n += r.path.starts_with("/data/");
    return n;
  }
  // The cast lets the const helper reach site(). The fixture's source is not a const object, and
  // the log is handed out as const again.
  const fakes::FakeWebSite& source_site() const { return const_cast<fakes::FakeChapterSource&>(source).site(); }
};

TEST_F(DownloadChapterTest, ImportsEveryPageWithTitlesAndTheRecord) {
  // The four names cover the extension rule: it is kept as written, even in capitals, and becomes
  // jpg when there is none. In the last name the dot belongs to a folder, so that page is a jpg
  // too.
  source.add(chapter({"1-abc.png", "2-def.PNG", "3-noext", "sub/x.png/4"}));
  auto imported = download_chapter(context, std::string("  https://mangadex.org/chapter/") + kId, "Thai");
  ASSERT_TRUE(imported) << imported.error();

  EXPECT_EQ(imported->chapter_id, kId);
  // The source address is stored exactly as pasted, leading spaces included, though the id is
  // found inside it.
  EXPECT_EQ(imported->source_url, std::string("  https://mangadex.org/chapter/") + kId);
  EXPECT_EQ(imported->title, "Chapter 12 - Return");
  EXPECT_EQ(imported->manga_title, "Blue Harbor");
  EXPECT_EQ(imported->target_language, "Thai");
  EXPECT_EQ(imported->status, "downloaded");
  EXPECT_EQ(imported->page_count, 4u);
  EXPECT_EQ(imported->created_at, kFixedTimeText);
  EXPECT_EQ(imported->updated_at, kFixedTimeText);
  const fs::path images = folder(kId) / "a1340c";
  const std::vector<std::string> names{"page_001.png", "page_002.PNG", "page_003.jpg", "page_004.jpg"};
  ASSERT_EQ(imported->pages.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(imported->pages[i].original_path, (images / names[i]).string());
    EXPECT_EQ(imported->pages[i].status, PageStatus::Downloaded);
  }
  EXPECT_EQ(file_bytes(images / "page_002.PNG"), fakes::FakeChapterSource::image_bytes("2-def.PNG"));
  EXPECT_EQ(file_bytes(images / "page_004.jpg"), fakes::FakeChapterSource::image_bytes("sub/x.png/4"));
  for (auto sub : kChapterSubdirs) EXPECT_TRUE(fs::is_directory(folder(kId) / sub)) << sub;

  auto stored = read_chapter(folder(kId));
  ASSERT_TRUE(stored) << stored.error();
  // The record handed back and the one read from disk must agree in every field.
  EXPECT_EQ(json::to_compact(*stored), json::to_compact(*imported));

  const auto requests = source_site().requests();
  // Two API requests and four images. The server request comes first, so an unknown chapter is
  // noticed before any metadata is fetched.
  ASSERT_EQ(requests.size(), 6u);
  EXPECT_EQ(requests[0].target, std::string("/at-home/server/") + kId);
  EXPECT_EQ(requests[1].target, std::string("/chapter/") + kId + "?includes[]=manga");
  EXPECT_EQ(requests[2].target, "/data/c0ffee/1-abc.png");
  for (const auto& r : requests) {
    EXPECT_EQ(r.user_agent, "PanelwrightMVP/0.1") << r.target;
    EXPECT_EQ(r.referer, "") << r.target;
  }
}

TEST_F(DownloadChapterTest, ASecondImportFetchesNoImageAndRewritesTheRecord) {
  source.add(chapter({"a.jpg", "b.jpg"}));
  ASSERT_TRUE(download_chapter(context, kId, "English"));
  // Without this the counts below would include the first import's requests.
  source.site().clear_requests();
  context.clock = [] { return fixed_time() + std::chrono::hours(1); };
  auto again = download_chapter(context, kId, "English");
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(image_fetches(), 0u);
  EXPECT_EQ(source_site().requests().size(), 2u);
  // One hour after the fixed time: a repeated import writes a new creation time and does not keep
  // the old one.
  EXPECT_EQ(read_chapter(folder(kId))->created_at, "2024-05-06T08:08:09.250+00:00");
}

TEST_F(DownloadChapterTest, TitlesFallBackWhenMetadataIsMissingOrUnreadable) {
  struct Case {
    const char* name;
    int status;
    std::optional<std::string> manga_title_json;
    nlohmann::json number, title;
    std::string expected_title;
    std::optional<std::string> expected_manga;
  };
  // A megabyte of title is cut after 300 characters, never inside one ("e" with its accent).
  std::string accented;
  for (int i = 0; i < 400'000; ++i) accented += "e\u0301";
  // The "e" takes one byte and its accent two, so 300 visible characters are 900 bytes. Counting
  // code points would stop after 150 of them.
  const std::string accented_300 = accented.substr(0, 300 * 3);
  std::string wide;
  for (int i = 0; i < 400'000; ++i) wide += "\u6E2F";
  // In the [] case the number and title are valid, but the unreadable title map makes the whole
  // reply count as missing. With null number and title the reply is still read, so the manga title
  // survives.
  const Case cases[] = {
      {"request fails", 404, R"({"en":"M"})", "1", "T", "MangaDex chapter a1b2c3d4", std::nullopt},
      {"titles without end", 200, nlohmann::json{{"en", accented}}.dump(), nullptr, wide, wide.substr(0, 300 * 3),
       accented_300},
      {"title map written as []", 200, "[]", "1", "T", "MangaDex chapter a1b2c3d4", std::nullopt},
      {"null number and title", 200, R"({"ja":"青い港","en":" "})", nullptr, nullptr, "MangaDex chapter a1b2c3d4",
       "青い港"},
      {"no manga relationship", 200, std::nullopt, "7", nullptr, "Chapter 7", std::nullopt},
  };
  // All passes import the same id, so later ones find the page already there and only the titles
  // are made anew.
  for (const auto& c : cases) {
    fakes::SourceChapter served = chapter({"p.png"});
    served.metadata_status = c.status;
    served.manga_title_json = c.manga_title_json;
    served.chapter_number = c.number;
    served.chapter_title = c.title;
    source.add(served);
    auto imported = download_chapter(context, kId, "");
    ASSERT_TRUE(imported) << c.name << ": " << imported.error();
    EXPECT_EQ(imported->title, c.expected_title) << c.name;
    EXPECT_EQ(imported->manga_title, c.expected_manga) << c.name;
    EXPECT_EQ(imported->target_language, "") << c.name;
  }
}

TEST_F(DownloadChapterTest, UpperCaseIdIsKeptEverywhere) {
  fakes::SourceChapter served = chapter({"p.png"});
  served.id = "A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D";
  // With no metadata the title has to come from the id, which shows that its capitals are kept
  // there too.
  served.metadata_status = 404;
  source.add(served);
  auto imported = download_chapter(context, served.id, "English");
  ASSERT_TRUE(imported) << imported.error();
  EXPECT_EQ(imported->title, "MangaDex chapter A1B2C3D4");
  EXPECT_TRUE(fs::exists(folder(served.id) / "chapter.json"));
  EXPECT_EQ(source_site().requests()[0].target, "/at-home/server/" + served.id);
}

TEST_F(DownloadChapterTest, EmptyChapterHasNoPages) {
  source.add(chapter({}));
  auto imported = download_chapter(context, kId, "English");
  ASSERT_TRUE(imported) << imported.error();
  EXPECT_EQ(imported->page_count, 0u);
  EXPECT_TRUE(imported->pages.empty());
}

TEST_F(DownloadChapterTest, FailuresBeforeAnyPage) {
  EXPECT_EQ(download_chapter(context, "no id here", "E").error(), "Could not find MangaDex chapter id in URL");
  EXPECT_FALSE(fs::exists(*app_data_root(context.dirs))) << "nothing is created";

  // The fake site has not been given this chapter, so the request fails. Code 22 is curl's exit
  // code for an HTTP error status.
  auto unknown = download_chapter(context, kId, "E");
  ASSERT_FALSE(unknown);
  EXPECT_TRUE(unknown.error().starts_with("MangaDex at-home request failed: curl: (22)")) << unknown.error();
  // The id was valid this time, so the chapters folder itself now exists, but it holds nothing.
  EXPECT_TRUE(fs::is_empty(chapters_folder(context))) << "a new chapter that failed leaves nothing";

  // The reply is valid JSON without the server address. It is 48 characters long, and the error
  // points at its last brace.
  source.site().serve(std::string("/at-home/server/") + kId, R"({"result":"ok","chapter":{"hash":"h","data":[]}})",
                      "application/json");
  EXPECT_EQ(download_chapter(context, kId, "E").error(),
            "MangaDex at-home JSON parse failed: missing field `baseUrl` at line 1 column 48");
}

TEST_F(DownloadChapterTest, AnUnusableImageServerNeverReachesCurl) {
  // The tool records its arguments, then runs the real curl.
  context.download.program = stand_in_program(temp.path() / "curl", "exec /usr/bin/curl \"$@\"");
  for (const char* base : {"file:///etc", "--config=/etc/passwd", "https://a.test/x y"}) {
    fakes::SourceChapter served = chapter({"p.png"});
    served.base_url = base;
    source.add(served);
    auto refused = download_chapter(context, kId, "E");
    ASSERT_FALSE(refused) << base;
    EXPECT_EQ(refused.error(), std::string("MangaDex at-home reply names an unusable image server: ") + base);
    // The refusal has to come before any image command is built, so the address must not appear
    // among the recorded arguments.
    EXPECT_EQ(recorded_args(context.download.program).find(base), std::string::npos) << base;
  }
  EXPECT_EQ(image_fetches(), 0u);
}

TEST_F(DownloadChapterTest, AFailedPageLeavesNoFolderOfANewChapterAndKeepsAnOldOnesPages) {
  source.add(chapter({"1.png", "2.png", "3.png", "4.png"}));
  source.site().fail("/data/c0ffee/3.png", 404);
  auto failed = download_chapter(context, kId, "E");
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().starts_with("MangaDex image download failed: curl: (22)")) << failed.error();
  EXPECT_TRUE(fs::is_empty(chapters_folder(context))) << "no folder the library cannot list";
  // Pages are fetched in order and the import stops at the first failure, so page 4 is not asked
  // for.
  EXPECT_EQ(source_site().count("/data/c0ffee/4.png"), 0u);

  // A chapter already in the library is downloaded again in place: what it has stays.
  const fs::path images = folder(kId) / "a1340c";
  // Putting one page in place makes the chapter an existing one. The next attempt skips that page,
  // fetches page 2 and fails again at page 3.
  put_file(images / "page_001.png", "kept");
  EXPECT_FALSE(download_chapter(context, kId, "E"));
  EXPECT_EQ(file_bytes(images / "page_001.png"), "kept");
  EXPECT_TRUE(fs::exists(images / "page_002.png"));
  // The unfinished download is removed, and no record is written for an import that did not
  // complete.
  EXPECT_FALSE(fs::exists(images / "page_003.download"));
  EXPECT_FALSE(fs::exists(folder(kId) / "chapter.json"));
}

}  // namespace
}  // namespace pw

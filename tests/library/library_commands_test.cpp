#include "library/library_commands.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <map>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/file_identity.hpp"
#include "core/text.hpp"
#include "library/chapter_store.hpp"
#include "library/image_data_url.hpp"
#include "support/library_context.hpp"

namespace pw {
namespace {

using namespace testing_support;

// Builds a record with one page per given status, so page_count and pages agree unless a test
// changes them afterwards.
ChapterMeta chapter_record(std::string id, std::string updated_at, std::vector<PageStatus> states = {}) {
  ChapterMeta chapter;
  chapter.chapter_id = std::move(id);
  chapter.source_url = "uploaded";
  // Reads the id back from the chapter, because the parameter has already been moved from.
  chapter.title = "Title " + chapter.chapter_id;
  chapter.page_count = states.size();
  chapter.status = "uploaded";
  // This copy has to come before the move on the next line, or created_at would receive a
  // moved-from string.
  chapter.created_at = updated_at;
  chapter.updated_at = std::move(updated_at);
  for (std::size_t i = 0; i < states.size(); ++i) {
    // The stored path lies outside every chapter folder. A page image can therefore be served only
    // from a file that the test puts into the chapter's own folders.
    chapter.pages.push_back(upload_page(i, "/nowhere/page.png"));
    chapter.pages.back().status = states[i];
  }
  return chapter;
}

class LibraryCommandsTest : public ::testing::Test {
 protected:
  TempDir temp;
  // Built from temp's path, so it must stay declared after temp: members are initialised in
  // declaration order.
  LibraryContext context = context_in(temp.path());

  fs::path folder(const std::string& id) { return chapters_folder(context) / id; }
  // A failed ASSERT leaves just this helper and not the calling test, so the test runs on with the
  // failure recorded.
  void store(const std::string& folder_name, const ChapterMeta& chapter) {
    ASSERT_TRUE(save_chapter(folder(folder_name), chapter));
  }
  // Points the context at a script that logs its arguments and then runs the body, whose exit code
  // decides whether opening succeeds. The returned path is what recorded_args needs to find the
  // log.
  fs::path use_stand_in_opener(std::string_view body = "exit 0") {
    context.opener.program = stand_in_program(temp.path() / "gio", body);
    return context.opener.program;
  }
};

TEST_F(LibraryCommandsTest, ListCreatesTheChaptersFolderAndSkipsWhatIsNoChapter) {
  // The first call runs before anything has made the folder: a new library is an empty list, not
  // an error.
  auto empty = list_chapters(context);
  ASSERT_TRUE(empty) << empty.error();
  EXPECT_TRUE(empty->empty());
  EXPECT_EQ(list_chapters_json(context).value_or("<failed>"), "[]");
  EXPECT_TRUE(fs::is_directory(chapters_folder(context)));

  ChapterMeta old = chapter_record("old", "2024-01-01T00:00:00+00:00");
  old.title = "\"Quoted\"\t\x01 \xE2\x80\xA8 \xE7\xAB\xA0";  // escapes, a line separator, CJK
  store("old", old);
  // The folder name and the stored id differ, and the row must carry the stored id. Two of the
  // three pages are rendered, giving page_count 3 and rendered_count 2.
  store("folder-name", chapter_record("stored-id", "2024-03-01T00:00:00+00:00",
                                      {PageStatus::Rendered, PageStatus::Failed, PageStatus::Rendered}));
  // Four entries must be passed over without failing the list: a folder with images but no record,
  // a record whose id is a number, and a stray file. The fourth kind, a folder reached through a
  // link, does count as a chapter.
  put_file(folder("no-record") / "a1340c" / "page_001.png", "x");
  put_file(folder("broken") / "chapter.json", "{\"chapter_id\": 1}");
  put_file(chapters_folder(context) / "stray.txt", "x");
  store("linked-target-outside", chapter_record("via-link", "2024-02-01T00:00:00+00:00"));
  // The record is saved inside the library, moved out and linked back, so its folder is now named
  // "link" while its id stays "via-link".
  fs::rename(folder("linked-target-outside"), temp.path() / "elsewhere");
  fs::create_directory_symlink(temp.path() / "elsewhere", folder("link"));

  auto rows = list_chapters(context);
  ASSERT_TRUE(rows) << rows.error();
  ASSERT_EQ(rows->size(), 3u);
  // Rows come newest first by updated_at: March, February, January.
  EXPECT_EQ((*rows)[0].chapter_id, "stored-id");
  EXPECT_EQ((*rows)[1].chapter_id, "via-link");
  EXPECT_EQ((*rows)[2].chapter_id, "old");
  EXPECT_EQ(json::to_compact((*rows)[0]),
            R"({"chapter_id":"stored-id","title":"Title stored-id","manga_title":null,"source_url":"uploaded",)"
            R"("page_count":3,"rendered_count":2,"status":"uploaded","updated_at":"2024-03-01T00:00:00+00:00"})");
  // The JSON command must give the same text as serialising the rows, also for the title with
  // quotes, control characters and a line separator.
  EXPECT_EQ(list_chapters_json(context).value_or("<failed>"), json::to_compact(*rows));
  // Rows are read without the refresh from page files, and still match the refreshed record.
  for (const auto& [id, row] : {std::pair{"folder-name", (*rows)[0]}, std::pair{"link", (*rows)[1]}}) {
    // Loading goes by folder name, so the ids used here are "folder-name" and "link" and not the
    // ones shown in the rows.
    EXPECT_EQ(json::to_compact(row), json::to_compact(chapter_list_item(*load_chapter(context, id))));
  }
}

TEST_F(LibraryCommandsTest, ListSkipsRecordsThatAreNoRegularFileOrHuge) {
  store("good", chapter_record("good", "2024-01-01T00:00:00+00:00"));
  ASSERT_TRUE(create_dirs(folder("fifo")));
  // Opening a pipe for reading normally waits for a writer, and none ever comes. A list that did
  // so would hang on this folder.
  ASSERT_EQ(::mkfifo((folder("fifo") / "chapter.json").c_str(), 0600), 0);
  ASSERT_TRUE(create_dirs(folder("device")));
  // This link leads to a device that never reaches an end of file, so reading it whole would not
  // finish either.
  fs::create_symlink("/dev/zero", folder("device") / "chapter.json");
  put_file(folder("huge") / "chapter.json", "");
  fs::resize_file(folder("huge") / "chapter.json", kMaxTextFileBytes + 1);  // sparse: no disc space taken

  auto rows = list_chapters(context);
  ASSERT_TRUE(rows) << rows.error();
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0].chapter_id, "good");
  // The list skips such records silently, whereas loading one by id reports the reason.
  EXPECT_EQ(load_chapter(context, "fifo").error(), "Not a regular file");
  EXPECT_EQ(load_chapter(context, "huge").error(), fmt::format("file of {} bytes is larger than the limit of {} bytes",
                                                               kMaxTextFileBytes + 1, kMaxTextFileBytes));
}

TEST_F(LibraryCommandsTest, ListShowsTheStoredPageCount) {
  ChapterMeta chapter = chapter_record("c", "2024-01-01T00:00:00+00:00", {PageStatus::Rendered});
  // The record claims 7 pages but holds one. The row takes page_count from the stored field and
  // counts rendered_count over the pages, so the two can disagree.
  chapter.page_count = 7;
  store("c", chapter);
  auto rows = list_chapters(context);
  ASSERT_TRUE(rows) << rows.error();
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0].page_count, 7u);
  EXPECT_EQ((*rows)[0].rendered_count, 1u);
}

// Enough new records to be parsed on several threads: each row once, in order.
TEST_F(LibraryCommandsTest, ListOfManyNewRecordsHasEveryRowInOrder) {
  constexpr int kChapters = 200;
  for (int i = 0; i < kChapters; ++i) {
    const std::string id = fmt::format("c{:03}", i);
    put_file(folder(id) / "chapter.json",
             json::to_pretty(chapter_record(id, fmt::format("2024-01-01T00:{:02}:{:02}+00:00", i / 60, i % 60),
                                            {PageStatus::Rendered})));
  }
  // An object without the needed fields is dropped, so 201 folders give 200 rows.
  put_file(folder("c999") / "chapter.json", "{}");
  auto rows = list_chapters(context);
  ASSERT_TRUE(rows) << rows.error();
  ASSERT_EQ(rows->size(), std::size_t{kChapters});
  for (int i = 0; i < kChapters; ++i) {
    // The newest comes first: row 0 is c199 and row 199 is c000.
    EXPECT_EQ((*rows)[i].chapter_id, fmt::format("c{:03}", kChapters - 1 - i));
    EXPECT_EQ((*rows)[i].rendered_count, 1u);
  }
}

// Listing again reads only what changed: each kind of change must still show, both for
// records that had settled when last listed and for records changed just before.
TEST_F(LibraryCommandsTest, ListShowsEveryChangeToARecordSinceTheLastList) {
  const auto record_file = [&](const std::string& id) { return folder(id) / "chapter.json"; };
  const auto titles = [&] {
    auto rows = list_chapters(context);
    EXPECT_TRUE(rows) << rows.error();
    std::map<std::string, std::string> out;
    // Keyed by id, so this checks which chapters appear and with what title, not their order. A
    // failed list yields an empty map and the comparison then fails too.
    for (const auto& row : rows.value_or(std::vector<ChapterListItem>{})) out[row.chapter_id] = row.title;
    return out;
  };
  // Same size, written in place, its modification time put back as a copying tool would.
  const auto retitle_in_place = [&](const std::string& id, std::string_view from, std::string_view to) {
    const fs::path file = record_file(id);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    std::string text = file_bytes(file);
    text.replace(text.find(from), from.size(), to);
    put_file(file, text);
    // utimensat expects the access time first and the modification time second.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  };
  const auto store_all = [&] {
    for (const char* id : {"in-place", "replaced", "broken", "removed"}) store(id, chapter_record(id, "t"));
  };
  // Covers four kinds of change: an edit that keeps the size, a record saved anew, one that no
  // longer parses, and a folder that is gone. The stored updated_at stays "t", so it gives no hint
  // that anything changed.
  const auto change_all = [&] {
    retitle_in_place("in-place", "Title", "Tilde");
    ChapterMeta replaced = chapter_record("replaced", "t");
    replaced.title = "Tilde replaced";
    store("replaced", replaced);
    put_file(record_file("broken"), "{");
    fs::remove_all(folder("removed"));
  };
  using Titles = std::map<std::string, std::string>;
  const Titles stored{{"in-place", "Title in-place"},
                      {"replaced", "Title replaced"},
                      {"broken", "Title broken"},
                      {"removed", "Title removed"}};
  // The broken and the removed chapter must vanish from the list rather than keep their earlier
  // rows.
  const Titles changed{{"in-place", "Tilde in-place"}, {"replaced", "Tilde replaced"}};

  // First round: the records are listed right after being written and changed right after that,
  // with no pause in which a timestamp could move on visibly.
  store_all();
  EXPECT_EQ(titles(), stored);
  change_all();
  EXPECT_EQ(titles(), changed);

  // Second round: everything is put back, including the removed folder, and the wait goes past
  // kSettledFor so that the records count as settled when listed.
  store_all();
  std::this_thread::sleep_for(kSettledFor + std::chrono::milliseconds(100));
  EXPECT_EQ(titles(), stored);
  change_all();
  EXPECT_EQ(titles(), changed);
  // A record that failed to parse in the last list must return once it is valid again, so a
  // failure may not stick.
  store("broken", chapter_record("broken", "t"));
  EXPECT_EQ(titles().at("broken"), "Title broken");
}

TEST_F(LibraryCommandsTest, LoadReadsTheRecordAndRefusesIdsThatAreNotAFolderName) {
  store("c1", chapter_record("c1", "2024-01-01T00:00:00+00:00", {PageStatus::Pending}));
  auto chapter = load_chapter(context, "c1");
  ASSERT_TRUE(chapter) << chapter.error();
  EXPECT_EQ(chapter->pages.size(), 1u);
  EXPECT_EQ(load_chapter(context, "missing").error(), "No such file or directory (os error 2)");
  // Comparing with chapter_dir's own error ties both to the same check without repeating its
  // wording.
  EXPECT_EQ(load_chapter(context, "..").error(), chapter_dir("/", "..").error());
}

TEST_F(LibraryCommandsTest, DeleteRemovesOnlyFoldersInsideTheChaptersFolder) {
  store("keep", chapter_record("keep", "t"));
  store("gone", chapter_record("gone", "t"));
  ASSERT_TRUE(delete_chapter(context, "gone"));
  EXPECT_FALSE(fs::exists(folder("gone")));

  // The empty id and "." would name the chapters folder itself and ".." its parent. "a/../keep" is
  // refused although it resolves to a real chapter, because an id has to be a single folder name.
  for (const char* id : {"", ".", "..", "a/../keep", "../chapters"}) {
    auto refused = delete_chapter(context, id);
    ASSERT_FALSE(refused) << id;
    EXPECT_EQ(refused.error(), chapter_dir("/", id).error()) << id;
  }
  // Deleting a chapter that is not there is an error, not a silent success.
  EXPECT_EQ(delete_chapter(context, "missing").error(), "No such file or directory (os error 2)");

  // A chapter folder that is a link goes as a link, wherever it points: out of the folder, to a
  // sibling whose name starts with "chapters", to the chapters folder itself or to another chapter.
  const fs::path outside = temp.path() / "outside";
  // "chapters2" begins with the same letters as "chapters", so comparing paths as plain text would
  // take it for a place inside the folder.
  const fs::path sibling = *app_data_root(context.dirs) / "chapters2" / "victim";
  put_file(outside / "precious.txt", "x");
  put_file(sibling / "precious.txt", "x");
  fs::create_directory_symlink(outside, folder("out"));
  fs::create_directory_symlink(sibling, folder("sibling"));
  fs::create_directory_symlink(chapters_folder(context), folder("self"));
  fs::create_directory_symlink(folder("keep"), folder("alias"));
  for (const char* id : {"out", "sibling", "self", "alias"}) {
    EXPECT_TRUE(delete_chapter(context, id)) << id;
    // symlink_status looks at the link itself. A plain exists follows it, and would report a
    // leftover link as gone if its target had been deleted.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder(id)))) << id;
  }
  EXPECT_TRUE(fs::exists(outside / "precious.txt"));
  EXPECT_TRUE(fs::exists(sibling / "precious.txt"));
  // "keep" was reachable through both "alias" and "self", so its record shows that neither
  // deletion followed its link.
  EXPECT_TRUE(fs::exists(folder("keep") / "chapter.json"));
}

TEST_F(LibraryCommandsTest, PageImagePrefersTheRenderedImageWhenAskedAndPresent) {
  // Page indexes start at 0 and file names at 1: index 0 is page_001. The first page has a source
  // and a rendered image, the second just a source.
  store("c", chapter_record("c", "t", {PageStatus::Rendered, PageStatus::Downloaded}));
  put_file(folder("c") / "a1340c" / "page_001.jpg", "src1");
  put_file(folder("c") / "a1340c" / "page_002.webp", "src2");
  put_file(folder("c") / "f83a7c" / "page_001.png", "out1");

  EXPECT_EQ(get_page_image(context, "c", 0, true), "data:image/png;base64," + base64_encode("out1"));
  EXPECT_EQ(get_page_image(context, "c", 0, false), "data:image/jpeg;base64," + base64_encode("src1"));
  // A rendered image is asked for but there is none, so the source is served instead of an error.
  EXPECT_EQ(get_page_image(context, "c", 1, true), "data:image/webp;base64," + base64_encode("src2"));
  // Two pages allow indexes 0 and 1, so 2 is the first one out of range.
  EXPECT_EQ(get_page_image(context, "c", 2, false).error(), "Page index out of range");

  // With the file gone, what remains is the record's stored path, which is refused. The message
  // counts from 1, so index 1 is reported as page 2.
  fs::remove(folder("c") / "a1340c" / "page_002.webp");
  EXPECT_EQ(get_page_image(context, "c", 1, false).error(),
            "Damaged chapter record: the image of page 2 is outside the chapter folder")
      << "a stored path outside the chapter folder is never read";
}

TEST_F(LibraryCommandsTest, PageImagesComeOnlyFromInsideTheChaptersOwnFolder) {
  const fs::path stored = folder("c") / "a1340c" / "page_001.gif";
  ChapterMeta chapter = chapter_record("c", "t", {PageStatus::Downloaded, PageStatus::Downloaded});
  // One page stores a path inside its chapter folder and the other a path to a file outside it, so
  // the same record shows both outcomes.
  chapter.pages[0].original_path = stored.string();
  chapter.pages[1].original_path = "/etc/passwd";
  store("c", chapter);
  put_file(stored, "gif");
  // The extension ".gif" has no type of its own and falls back to image/png.
  EXPECT_EQ(get_page_image(context, "c", 0, false), "data:image/png;base64," + base64_encode("gif"))
      << "a stored path inside the folder serves";
  const std::string damaged = "Damaged chapter record: the image of page 2 is outside the chapter folder";
  EXPECT_EQ(get_page_image(context, "c", 1, false).error(), damaged);

  // Nor through a link in the folder, or a stored path that climbs out of it.
  fs::create_symlink("/etc/passwd", folder("c") / "a1340c" / "page_002.png");
  EXPECT_EQ(get_page_image(context, "c", 1, false).error(), damaged);
  // The link goes away first, so that the next case depends on the stored path alone.
  fs::remove(folder("c") / "a1340c" / "page_002.png");
  // This path begins with the chapter folder as text, yet its two ".." steps lead above the
  // chapters folder. It must be judged by where it ends up.
  chapter.pages[1].original_path = (folder("c") / ".." / ".." / "secret.png").string();
  store("c", chapter);
  // The target exists, so the error cannot come from a missing file.
  put_file(folder("c") / ".." / ".." / "secret.png", "secret");
  EXPECT_EQ(get_page_image(context, "c", 1, false).error(), damaged);
}

TEST_F(LibraryCommandsTest, PageImageOpensThePageFileEvenWhenTheDataFolderIsNotUtf8) {
  // 0xFF never occurs in valid UTF-8. The folder has to be set before the first store, since
  // folder() derives its paths from the context. A path turned into text and repaired on the way
  // would no longer name these files.
  context.dirs.app_data_dir = temp.path() / "app\xff";
  store("c", chapter_record("c", "t", {PageStatus::Rendered}));
  put_file(folder("c") / "a1340c" / "page_001.png", "src1");
  put_file(folder("c") / "f83a7c" / "page_001.png", "out1");
  EXPECT_EQ(get_page_image(context, "c", 0, false), "data:image/png;base64," + base64_encode("src1"));
  EXPECT_EQ(get_page_image(context, "c", 0, true), "data:image/png;base64," + base64_encode("out1"));
}

TEST(ImageDataUrl, MimeTypeFollowsTheExactExtension) {
  // Matching is case-sensitive and looks at the last path component, so "dir.jpg/a.gif" is not a
  // JPEG. ".jpg" is a file name with no extension by the rules of std::filesystem. Everything not
  // recognised becomes image/png.
  const std::pair<const char*, const char*> cases[] = {
      {"a.jpg", "image/jpeg"}, {"a.jpeg", "image/jpeg"}, {"a.webp", "image/webp"}, {"a.png", "image/png"},
      {"a.JPG", "image/png"},  {"a.WEBP", "image/png"},  {"noext", "image/png"},   {"dir.jpg/a.gif", "image/png"},
      {".jpg", "image/png"},   {"a.\xff", "image/png"}};
  for (const auto& [path, mime] : cases) EXPECT_EQ(image_mime_type(path), mime) << path;

  TempDir temp;
  put_file(temp.path() / "empty.png", "");
  // An empty file still gives a well-formed URL, with nothing after the comma.
  EXPECT_EQ(image_data_url(temp.path() / "empty.png"), "data:image/png;base64,");
  put_file(temp.path() / "p.jpeg", "\xff\xd8\xff");
  // Three bytes are 24 bits and fill four base64 digits without padding: FF D8 FF splits into 63,
  // 61, 35, 63, which are "/", "9", "j", "/".
  EXPECT_EQ(image_data_url(temp.path() / "p.jpeg"), "data:image/jpeg;base64,/9j/");
}

TEST_F(LibraryCommandsTest, FolderOpenersCreateAndOpenTheRightFolder) {
  const fs::path gio = use_stand_in_opener();
  // This chapter already has a folder named "original", which is then the one opened. For "fresh"
  // nothing exists yet, and the translated folder is created before it is opened.
  fs::create_directories(folder("old") / "original");
  ASSERT_TRUE(open_original_folder(context, "old"));
  ASSERT_TRUE(open_translated_folder(context, "fresh"));
  ASSERT_TRUE(open_chapter_folder(context, "fresh"));
  EXPECT_TRUE(fs::is_directory(folder("fresh") / "f83a7c"));
  // The log grows with each run and holds one argument per line: "open", then the folder, for each
  // of the three calls.
  EXPECT_EQ(recorded_args(gio), "open\n" + (folder("old") / "original").string() + "\nopen\n" +
                                    (folder("fresh") / "f83a7c").string() + "\nopen\n" + folder("fresh").string() +
                                    "\n");
  // An id with a slash is not a folder name and is refused.
  EXPECT_FALSE(open_chapter_folder(context, "a/b"));
}

TEST_F(LibraryCommandsTest, FolderOpenerFailures) {
  EXPECT_EQ(open_chapter_folder(context, "c").error(), "Could not open folder: No such file or directory (os error 2)");
  use_stand_in_opener("exit 4");
  // Here the program runs and exits with 4, which gives a different message without a system
  // error.
  EXPECT_EQ(open_original_folder(context, "c").error(), "Could not open folder in file manager");
}

TEST_F(LibraryCommandsTest, ExternalLinksMustBeExactlyOneOfTheAllowedOnes) {
  const fs::path gio = use_stand_in_opener();
  // Surrounding spaces and the newline are removed before the comparison, and the log below shows
  // the trimmed link being passed on.
  ASSERT_TRUE(open_external_url(context, "  https://panelwright.app/terms \n"));
  ASSERT_TRUE(open_external_url(context, "mailto:support@panelwright.app"));
  const std::string opened = "open\nhttps://panelwright.app/terms\nopen\nmailto:support@panelwright.app\n";
  EXPECT_EQ(recorded_args(gio), opened);

  // Each of these misses an allowed link by one detail, such as a capital in the host, a trailing
  // slash or a query, or is something else entirely. No normalising takes place, so even
  // equivalent spellings are refused.
  for (const char* link : {"https://Panelwright.app/terms", "https://panelwright.app/terms/",
                           "https://panelwright.app/terms?x=1", "file:///etc/passwd", ""}) {
    EXPECT_EQ(open_external_url(context, link).error(), "Unsupported link.") << link;
  }
  EXPECT_EQ(recorded_args(gio), opened) << "nothing more was opened";

  use_stand_in_opener("exit 1");
  // An allowed link is used so that the failure comes from the opener. Exit code 1 gives the short
  // message, and a program that cannot be started adds the system error.
  EXPECT_EQ(open_external_url(context, kAllowedLinks[0]).error(), "Could not open link.");
  context.opener.program = temp.path() / "missing";
  EXPECT_EQ(open_external_url(context, kAllowedLinks[0]).error(),
            "Could not open link: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace pw

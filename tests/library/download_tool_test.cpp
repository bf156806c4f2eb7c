/*
 * Runs the curl wrapper against a fake web site and checks both the argument lists it builds and
 * what comes back from real transfers. Text requests return the body or an error that starts with
 * the caller's label. Downloads go to a neighbouring ".download" file that is renamed over the
 * destination at the end, so many tests look at both paths. Where a real curl cannot easily be
 * made to misbehave, a small shell script takes its place.
 */
#include "library/download_tool.hpp"

#include <gtest/gtest.h>

#include "fakes/fake_web_site.hpp"
#include "support/library_context.hpp"

namespace pw {
namespace {

using namespace testing_support;

// GoogleTest builds a new fixture for each test, so the request log starts empty and a size limit
// changed on curl in one test does not reach the next.
class DownloadToolTest : public ::testing::Test {
 protected:
  TempDir temp;
  fakes::FakeWebSite site;
  DownloadTool curl;
};

TEST(DownloadToolArgs, KeepTheFixedOptionsAndEndWithTheUrl) {
  // The list stops at "--max-time" on purpose: its value comes first in the part that follows,
  // "120" for text and "180" for downloads.
  const std::vector<std::string> common{"--disable",         "--fail", "--location", "--silent", "--show-error",
                                        "--connect-timeout", "20",     "--max-time"};
  const std::vector<std::string> safety{"--globoff",   "--proto",        "=http,https", "--proto-redir",
                                        "=http,https", "--max-filesize", "200M"};
  const std::vector<std::string> text_tail{"120", "--retry", "2", "--user-agent", "PanelwrightMVP/0.1"};
  std::vector<std::string> expected_text = common;
  expected_text.insert(expected_text.end(), text_tail.begin(), text_tail.end());
  expected_text.insert(expected_text.end(), safety.begin(), safety.end());
  // An address that begins with a dash must stay the value of "--url". As a bare argument curl
  // would read it as its -K option and load a config file.
  expected_text.insert(expected_text.end(), {"--url", "-K/etc/passwd"});
  EXPECT_EQ(curl_text_args("-K/etc/passwd"), expected_text);

  std::vector<std::string> expected_download = common;
  expected_download.insert(expected_download.end(), {"180", "--retry", "2", "--user-agent", "UA"});
  expected_download.insert(expected_download.end(), safety.begin(), safety.end());
  expected_download.insert(expected_download.end(), {"--referer", "https://r.test/", "--url", "u"});
  EXPECT_EQ(curl_download_args("u", "UA", "https://r.test/"), expected_download);
  // Without a referer both the option and its value drop out, hence two fewer arguments. Leaving
  // "--referer" behind would make curl take "--url" as its value.
  EXPECT_EQ(curl_download_args("u", "UA", std::nullopt).size(), expected_download.size() - 2);
}

TEST_F(DownloadToolTest, TextReturnsTheBodyUnchangedWithTheToolUserAgent) {
  // Leading spaces, a two-byte character and two trailing newlines show that the body is not
  // trimmed or re-encoded, unlike curl's error text, which loses its final newline.
  site.serve("/page", "  <html>ü</html>\n\n", "text/html");
  auto body = curl_text(curl, site.url("/page"), "Fetch");
  ASSERT_TRUE(body) << body.error();
  EXPECT_EQ(*body, "  <html>ü</html>\n\n");
  ASSERT_EQ(site.requests().size(), 1u);
  EXPECT_EQ(site.requests()[0].user_agent, "PanelwrightMVP/0.1");
  EXPECT_EQ(site.requests()[0].referer, "");
}

TEST_F(DownloadToolTest, TextFailuresCarryTheLabel) {
  site.fail("/missing", 404);
  auto missing = curl_text(curl, site.url("/missing"), "Web page request failed");
  ASSERT_FALSE(missing);
  // With --fail, curl turns an HTTP status of 400 or more into exit code 22, and that number
  // appears in its message.
  EXPECT_TRUE(missing.error().starts_with("Web page request failed: curl: (22)")) << missing.error();
  EXPECT_NE(missing.error().find("404"), std::string::npos);
  EXPECT_FALSE(missing.error().ends_with("\n"));

  // Bytes 0 to 2 are "caf". 0xE9 at index 3 opens a three-byte sequence, but a space follows, so
  // that one byte is reported as invalid.
  site.serve("/latin1", "caf\xe9 ok", "text/plain");
  EXPECT_EQ(curl_text(curl, site.url("/latin1"), "L").error(),
            "L: response was not UTF-8: invalid utf-8 sequence of 1 bytes from index 3");
  // 0xE2 at index 2 announces three bytes and the body ends after two, so the sequence counts as
  // incomplete rather than invalid.
  site.serve("/cut", "ab\xe2\x82", "text/plain");
  EXPECT_EQ(curl_text(curl, site.url("/cut"), "L").error(),
            "L: response was not UTF-8: incomplete utf-8 byte sequence from index 2");

  // A program that cannot be started gives a message of its own with the system error, distinct
  // from a curl that ran and failed.
  DownloadTool absent{temp.path() / "no-curl"};
  EXPECT_EQ(curl_text(absent, site.url("/page"), "L").error(),
            "L: could not run curl: No such file or directory (os error 2)");

  // Three identical lines on stderr, as repeated attempts can print, must reach the user as one.
  DownloadTool retrying{
      stand_in_program(temp.path() / "retrying-curl",
                       "for i in 1 2 3; do echo 'curl: (6) Could not resolve host: x' >&2; done; exit 6")};
  EXPECT_EQ(curl_text(retrying, site.url("/page"), "L").error(), "L: curl: (6) Could not resolve host: x");

  // A failing exit with nothing on stderr is still an error: the label is followed by an empty
  // message.
  DownloadTool silent{stand_in_program(temp.path() / "silent-curl", "exit 7")};
  EXPECT_EQ(curl_text(silent, site.url("/page"), "L").error(), "L: ");
}

TEST_F(DownloadToolTest, TextBodyIsBoundedAlsoWithoutAnAnnouncedLength) {
  // A chunked reply states no length in advance, so the limit has to hold against the bytes that
  // arrive.
  site.serve_chunked("/stream", std::string(100000, 'x'));
  curl.max_text_bytes = 1000;
  EXPECT_EQ(curl_text(curl, site.url("/stream"), "L").error(), "L: response too large");
  // The limit is inclusive: 100000 bytes pass a limit of 100000.
  curl.max_text_bytes = 100000;
  auto whole = curl_text(curl, site.url("/stream"), "L");
  ASSERT_TRUE(whole) << whole.error();
  EXPECT_EQ(whole->size(), 100000u);
}

TEST_F(DownloadToolTest, RefusesOtherSchemesAlsoAfterARedirect) {
  // The file really exists, so the refusal comes from the scheme and not from a missing file.
  put_file(temp.path() / "secret.txt", "secret");
  const std::string local = "file://" + (temp.path() / "secret.txt").string();
  auto direct = curl_text(curl, local, "L");
  ASSERT_FALSE(direct);
  EXPECT_NE(direct.error().find("(1)"), std::string::npos) << direct.error();  // unsupported protocol

  // The first request is plain http and allowed; the target of the redirect has to be refused
  // separately, which is the job of --proto-redir.
  site.redirect("/hop", local);
  auto redirected = curl_text(curl, site.url("/hop"), "L");
  ASSERT_FALSE(redirected);
  // The word occurs in both the file's content and its name, so the error may contain neither.
  EXPECT_EQ(redirected.error().find("secret"), std::string::npos);
}

TEST_F(DownloadToolTest, DownloadReplacesTheDestinationAndSendsUserAgentAndReferer) {
  site.serve("/img/1.jpg", "new image", "image/jpeg");
  const fs::path destination = temp.path() / "deep" / "er" / "page_001.jpg";
  put_file(destination, "old image");
  auto done = curl_download_inner(curl, site.url("/img/1.jpg"), destination, "Agent/1", "L",
                                  std::string("https://reader.test/ch1"));
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(file_bytes(destination), "new image");
  // The temporary name swaps the extension: page_001.jpg becomes page_001.download in the same
  // folder. After the rename nothing is left under it.
  EXPECT_FALSE(fs::exists(temp.path() / "deep" / "er" / "page_001.download"));
  ASSERT_EQ(site.requests().size(), 1u);
  EXPECT_EQ(site.requests()[0].user_agent, "Agent/1");
  EXPECT_EQ(site.requests()[0].referer, "https://reader.test/ch1");
}

TEST_F(DownloadToolTest, DownloadWithoutExtensionAndIntoANewFolder) {
  site.serve("/cover", "cover bytes");
  // Neither the folder nor an extension exists here: the folder is created, and ".download" is
  // appended to the bare name.
  const fs::path destination = temp.path() / "new" / "cover";
  ASSERT_TRUE(curl_download_inner(curl, site.url("/cover"), destination, "UA", "L"));
  EXPECT_EQ(file_bytes(destination), "cover bytes");
  EXPECT_FALSE(fs::exists(temp.path() / "new" / "cover.download"));
}

TEST_F(DownloadToolTest, FailedDownloadLeavesTheDestinationAndNoTemporaryFile) {
  site.fail("/img/gone.png", 404);
  const fs::path destination = temp.path() / "page_002.png";
  // An existing image must survive a failed transfer, which works because the destination is not
  // touched until the transfer has succeeded.
  put_file(destination, "kept");
  auto failed = curl_download_inner(curl, site.url("/img/gone.png"), destination, "UA", "Web image download failed");
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().starts_with("Web image download failed: curl: (22)")) << failed.error();
  EXPECT_EQ(file_bytes(destination), "kept");
  EXPECT_FALSE(fs::exists(temp.path() / "page_002.download"));
}

TEST_F(DownloadToolTest, DownloadIsBoundedAlsoWithoutAnAnnouncedLength) {
  site.serve_chunked("/endless.png", std::string(3 << 20, 'x'), "image/png");
  // The body has 3 << 20 = 3145728 bytes against a limit of 1048576. The part already written must
  // be removed again, and the old page stays.
  curl.max_download_bytes = 1 << 20;
  const fs::path destination = temp.path() / "page_001.png";
  put_file(destination, "kept");
  EXPECT_EQ(curl_download_inner(curl, site.url("/endless.png"), destination, "UA", "Web image download failed").error(),
            "Web image download failed: response too large");
  EXPECT_EQ(file_bytes(destination), "kept");
  EXPECT_FALSE(fs::exists(temp.path() / "page_001.download"));

  // Raising the limit to the exact body size lets the same download through and replaces the kept
  // file.
  curl.max_download_bytes = 3 << 20;
  ASSERT_TRUE(curl_download_inner(curl, site.url("/endless.png"), destination, "UA", "L"));
  EXPECT_EQ(fs::file_size(destination), std::size_t{3} << 20);
}

TEST_F(DownloadToolTest, FolderAndRenameFailures) {
  site.serve("/a.png", "bytes");
  // A regular file sits where a parent folder is needed, so creating the folders fails before
  // there is anything to save.
  put_file(temp.path() / "blocker", "a file where a folder should be");
  auto no_folder = curl_download_inner(curl, site.url("/a.png"), temp.path() / "blocker" / "x" / "a.png", "UA", "L");
  ASSERT_FALSE(no_folder);
  EXPECT_EQ(no_folder.error().find("L: "), std::string::npos) << "the folder error carries no label";
  EXPECT_NE(no_folder.error().find("(os error"), std::string::npos) << no_folder.error();

  const fs::path folder_in_the_way = temp.path() / "page_003.png";
  // Writing a file below page_003.png makes that path a non-empty folder. The transfer then
  // succeeds and the final rename is the step that fails.
  put_file(folder_in_the_way / "inside", "x");
  auto no_rename = curl_download_inner(curl, site.url("/a.png"), folder_in_the_way, "UA", "L");
  ASSERT_FALSE(no_rename);
  EXPECT_EQ(no_rename.error(),
            "L: could not save file " + folder_in_the_way.string() + ": Is a directory (os error 21)");
  // After a failed rename the complete download stays under its temporary name, in contrast to a
  // failed or oversized transfer, which leaves none.
  EXPECT_EQ(file_bytes(temp.path() / "page_003.download"), "bytes");
}

}  // namespace
}  // namespace pw

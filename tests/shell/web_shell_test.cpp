// The shell's window in this process, under the test session's display: it carries the
// application's icon, its page runs only the app's own scripts, and events sent from worker threads reach the page's
// dispatcher in the order they were sent.
#include "shell/web_shell.hpp"

#include <chrono>
#include <optional>
#include <thread>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "core/app_dirs.hpp"
#include "core/files.hpp"
#include "library/chapter_paths.hpp"
#include "library/chapter_store.hpp"
#include "library/image_data_url.hpp"
#include "shell/command_handler.hpp"
#include "shell_test_support.hpp"

namespace pw::shell {
namespace {

// Runs the main loop until `done` holds or the limit passes.
bool spin_until(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(30)) {
  // The steady clock keeps the limit independent of changes to the system time.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // FALSE makes the iteration return at once when nothing is pending, so the deadline is still
    // checked on a quiet loop; the short sleep keeps the polling from using a whole core.
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// The page's value of a script, as JSON text.
std::optional<std::string> evaluate(WebKitWebView* view, const std::string& script) {
  // `done` is separate from `json` because a script can finish without giving a value, and the
  // wait has to end then too.
  struct Outcome {
    bool done = false;
    std::optional<std::string> json;
  } outcome;
  webkit_web_view_evaluate_javascript(
      view, script.c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* out = static_cast<Outcome*>(data);
        // A script that throws gives null here. One that yields undefined gives a value but no
        // JSON text. Both leave `json` empty, so callers see nullopt.
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        if (value != nullptr) {
          char* text = jsc_value_to_json(value, 0);
          if (text != nullptr) out->json = text;
          g_free(text);
          g_object_unref(value);
        }
        out->done = true;
      },
      &outcome);
  // The callback runs from the main loop on this same thread, so the loop has to be turned here
  // for the result to arrive, and `outcome` needs no lock.
  spin_until([&] { return outcome.done; });
  return outcome.json;
}

class WebShellTest : public pw::testing::TempDirTest {
 protected:
  void SetUp() override {
    // The base class checks that the temporary folder exists before anything is placed in it. A
    // skip raised in SetUp also keeps the test body from running.
    TempDirTest::SetUp();
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display (run inside scripts/test-session)";
  }

  // The window on the fixture front end, once its page has run its script.
  WebKitWebView* open_shell() {
    ShellOptions options;
    options.assets = asset_table();
    options.webview_dir = root / "webview";
    auto opened = open_web_shell(options, pw::testing::context_in(root));
    // The ASSERT macros need a function returning void, so failures are recorded here and reported
    // as a null view; each test must check for null before using it.
    if (!opened) ADD_FAILURE() << opened.error();
    if (!opened) return nullptr;
    // The fixture keeps the shell alive for the whole test, because the returned view is borrowed
    // from its window.
    shell = std::move(*opened);
    auto* view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(shell->window())));
    // evaluate returns JSON text, so the string true arrives with its quotes. Before the element
    // exists, `?.` gives undefined, which has no JSON text, and polling goes on.
    const bool ready =
        spin_until([&] { return evaluate(view, "document.getElementById('app')?.dataset.ready") == "\"true\""; });
    if (!ready) ADD_FAILURE() << "the page never became ready";
    return ready ? view : nullptr;
  }

  // As a member of the derived class it is destroyed before the base's temporary folder is
  // removed.
  std::unique_ptr<WebShell> shell;
};

TEST_F(WebShellTest, EventsFromWorkersReachThePageInOrder) {
  auto* view = open_shell();
  ASSERT_NE(view, nullptr);
  EXPECT_STREQ(gtk_window_get_title(shell->window()), "Panelwright");
  GdkPixbuf* icon = gtk_window_get_icon(shell->window());
  ASSERT_NE(icon, nullptr) << "the window shows the application's icon";
  EXPECT_EQ(gdk_pixbuf_get_width(icon), 256);
  // The app's own script ran; script made from text in the page is refused.
  EXPECT_EQ(evaluate(view, "(() => { try { return String(eval('1 + 1')); } catch (e) { return e.name; } })()"),
            "\"EvalError\"");

  const EventSink events = shell->events();
  std::thread worker([&] {
    for (int n = 1; n <= 20; ++n) {
      // The quotes, newline, Thai text and U+2028 must all survive the trip into the page; U+2028
      // counts as a line break in older JavaScript string literals, so faulty quoting would show
      // up here.
      events("task-progress", json::Json{{"n", n}, {"message", "หน้า \"" + std::to_string(n) + "\"\n\u2028"}});
    }
  });
  // The main loop does not run between starting the worker and this join, so all 20 events must be
  // queued without waiting for the window's thread; a sender that waited for it would hang here.
  worker.join();
  ASSERT_TRUE(spin_until([&] { return evaluate(view, "window.__panelwrightEvents.length") == "20"; }));
  const auto received = evaluate(view,
                                 "window.__panelwrightEvents.map((e) => e.name + ' ' + e.payload.n + ' ' + "
                                 "e.payload.message).join('|')");
  std::string expected;
  for (int n = 1; n <= 20; ++n) {
    // The pieces are joined the same way as in the page's script, with "|" before every event but
    // the first, so a lost, repeated or reordered event changes the text.
    expected += (n > 1 ? "|" : "") + std::string("task-progress ") + std::to_string(n) + " หน้า \"" + std::to_string(n) +
                "\"\n\u2028";
  }
  ASSERT_TRUE(received.has_value());
  // outcome turns a decoding failure into readable text, so it appears as a mismatch.
  EXPECT_EQ(pw::testing::outcome(json::read<std::string>(*received)), "ok: " + expected);
}

// Commands answered at once and commands answered from a worker reach the page alike: the
// value itself, or an Error with the command's text.
TEST_F(WebShellTest, RepliesGivenAtOnceOrLaterReachThePageAlike) {
  auto* view = open_shell();
  ASSERT_NE(view, nullptr);
  // A reply of hundreds of kilobytes, not ASCII, takes the path of large replies.
  const auto chapters = app_data_root(pw::testing::context_in(root).app.dirs);
  // context_in gives the same folders for the same root, so what is saved here is what the open
  // shell's commands read.
  ASSERT_TRUE(chapters) << chapters.error();
  ChapterMeta big{
      "big", "src",       "第一話 \u2028 \"big\"", std::nullopt, std::nullopt, 2000, 0, "uploaded", "t0", "t1",
      {},    std::nullopt};
  // Page indexes run from 0 to 1999, and the script below reads the last one back to show that the
  // reply was not cut short.
  for (uint64_t i = 0; i < big.page_count; ++i) big.pages.push_back(upload_page(i, "/stored/ページ.png"));
  ASSERT_TRUE(save_chapter(*chapter_dir(*chapters, "big"), big));
  // A page image's reply: a string of hundreds of kilobytes, every base64 character in it.
  const auto image_path = translated_image_path(*chapter_dir(*chapters, "big"), 1);
  std::string image_bytes;
  // The 200000 bytes become 266668 base64 characters: 66667 groups of up to three bytes, four
  // characters each.
  for (int i = 0; i < 200000; ++i) image_bytes += char(i % 256);
  ASSERT_TRUE(create_dirs(image_path.parent_path()));
  ASSERT_TRUE(write_file(image_path, image_bytes));
  const auto image = image_data_url(image_path);
  ASSERT_TRUE(image) << image.error();

  // Each postMessage returns a promise, and its handlers file the outcome under a name. The script
  // ends with `true` without waiting for them, so the replies are collected by polling. The two
  // large requests bypass `note` to store selected fields or the raw string.
  evaluate(view, R"(
    window.__replies = {};
    const ipc = window.webkit.messageHandlers.ipc;
    const note = (name, message) => ipc.postMessage(message).then(
      (value) => (window.__replies[name] = 'value ' + JSON.stringify(value)),
      (error) => (window.__replies[name] = (error instanceof Error ? 'Error ' : 'not an Error ') + error.message));
    note('at once', { cmd: 'get_settings' });
    note('later', { cmd: 'list_chapters' });
    note('later, refused', { cmd: 'load_chapter', args: { chapterId: 'missing' } });
    note('unknown', { cmd: 'nope' });
    ipc.postMessage({ cmd: 'load_chapter', args: { chapterId: 'big' } }).then(
      (c) => (window.__replies['later, large'] = c.title + ' ' + c.pages.length + ' ' + c.pages[1999].original_path),
      (error) => (window.__replies['later, large'] = 'Error ' + error.message));
    ipc.postMessage({ cmd: 'get_page_image', args: { chapterId: 'big', pageIndex: 1, preferTranslated: true } }).then(
      (image) => (window.__replies['later, large string'] = image),
      (error) => (window.__replies['later, large string'] = 'Error ' + error.message));
    true)");
  // Success and failure both fill in a name, so six keys mean that every request was settled, not
  // that each succeeded.
  ASSERT_TRUE(spin_until([&] { return evaluate(view, "Object.keys(window.__replies).length") == "6"; }));

  // The expected refusal comes from a second handler on the same folder, whose runner executes
  // tasks inline, so the test does not repeat the message's wording.
  pw::testing::ReplySlot refused;
  CommandHandler(std::make_shared<const CommandContext>(pw::testing::context_in(root)), [](auto task) {
    task();
    return ok();
  }).handle({"load_chapter", pw::testing::args_of(R"({"chapterId":"missing"})"), refused.channel()});
  const auto expected_refusal = refused.wait().value_or(fail("no reply"));
  ASSERT_FALSE(expected_refusal.has_value());

  const auto replies = evaluate(view, "JSON.stringify(window.__replies)");
  ASSERT_TRUE(replies.has_value());
  // The replies are encoded twice, once by JSON.stringify and once by evaluate. The first decoding
  // gives a string, substr(4) drops its "ok: " prefix, and the second parse gives the table.
  const auto table = json::parse(pw::testing::outcome(json::read<std::string>(*replies)).substr(4));
  ASSERT_TRUE(table.has_value()) << table.error();
  EXPECT_TRUE(table->find("at once")->string().starts_with("value {")) << table->find("at once")->string();
  EXPECT_TRUE(table->find("later")->string().starts_with(R"(value [{"chapter_id":"big",)"))
      << table->find("later")->string();
  EXPECT_EQ(table->find("later, refused")->string(), "Error " + expected_refusal.error());
  EXPECT_EQ(table->find("unknown")->string(), "Error Command nope not found");
  EXPECT_EQ(table->find("later, large")->string(), "第一話 \u2028 \"big\" 2000 /stored/ページ.png");
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both huge strings; only the first
  // 80 bytes are shown.
  EXPECT_TRUE(table->find("later, large string")->string() == *image)
      << table->find("later, large string")->string().substr(0, 80);
}

}  // namespace
}  // namespace pw::shell

// The shell's window in this process, under the test session's display: events sent from
// worker threads reach the page's dispatcher in the order they were sent.
#include <chrono>
#include <optional>
#include <thread>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <gtest/gtest.h>

#include "shell/web_shell.hpp"
#include "shell_test_support.hpp"

namespace pw::shell {
namespace {

// Runs the main loop until `done` holds or the limit passes.
bool spin_until(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// The page's value of a script, as JSON text.
std::optional<std::string> evaluate(WebKitWebView* view, const std::string& script) {
  struct Outcome {
    bool done = false;
    std::optional<std::string> json;
  } outcome;
  webkit_web_view_evaluate_javascript(
      view, script.c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* out = static_cast<Outcome*>(data);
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
  spin_until([&] { return outcome.done; });
  return outcome.json;
}

class WebShellTest : public pw::testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display (run inside scripts/test-session)";
  }
};

TEST_F(WebShellTest, EventsFromWorkersReachThePageInOrder) {
  ShellOptions options;
  options.assets = asset_table();
  options.webview_dir = root / "webview";
  auto shell = open_web_shell(options, pw::testing::context_in(root));
  ASSERT_TRUE(shell.has_value()) << shell.error();
  auto* view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN((*shell)->window())));
  EXPECT_STREQ(gtk_window_get_title((*shell)->window()), "Panelwright");
  ASSERT_TRUE(spin_until([&] { return evaluate(view, "document.getElementById('app')?.dataset.ready") == "\"true\""; }));

  const EventSink events = (*shell)->events();
  std::thread worker([&] {
    for (int n = 1; n <= 20; ++n) {
      events("task-progress", json::Json{{"n", n}, {"message", "หน้า \"" + std::to_string(n) + "\"\n\u2028"}});
    }
  });
  worker.join();
  ASSERT_TRUE(spin_until([&] { return evaluate(view, "window.__panelwrightEvents.length") == "20"; }));
  const auto received = evaluate(view, "window.__panelwrightEvents.map((e) => e.name + ' ' + e.payload.n + ' ' + "
                                       "e.payload.message).join('|')");
  std::string expected;
  for (int n = 1; n <= 20; ++n) {
    expected += (n > 1 ? "|" : "") + std::string("task-progress ") + std::to_string(n) + " หน้า \"" +
                std::to_string(n) + "\"\n\u2028";
  }
  ASSERT_TRUE(received.has_value());
  EXPECT_EQ(pw::testing::outcome(json::read<std::string>(*received)), "ok: " + expected);
}

}  // namespace
}  // namespace pw::shell

#include "shell/bridge_protocol.hpp"

#include <pthread.h>

#include <gtest/gtest.h>

#include "shell/application.hpp"
#include "shell/automation.hpp"

namespace pw::shell {
namespace {

TEST(BridgeMessage, TakesTheCommandNameAndItsArguments) {
  const auto message = parse_bridge_message(R"({"cmd":"load_chapter","args":{"chapterId":"c1"}})");
  ASSERT_TRUE(message.has_value()) << message.error();
  EXPECT_EQ(message->cmd, "load_chapter");
  ASSERT_NE(message->args.find("chapterId"), nullptr);
  EXPECT_EQ(message->args.find("chapterId")->string(), "c1");

  const auto bare = parse_bridge_message(R"({"cmd":"list_chapters"})");
  ASSERT_TRUE(bare.has_value());
  EXPECT_TRUE(bare->args.is_null());

  for (const char* text : {"null", "[]", R"({"args":{}})", R"({"cmd":5})", "{"}) {
    EXPECT_FALSE(parse_bridge_message(text).has_value()) << text;
  }
}

TEST(BridgeOrigin, OnlyTheAppsOwnPagesAndTheDevelopmentServerWhenNamed) {
  EXPECT_TRUE(navigation_allowed("app://localhost/index.html"));
  EXPECT_TRUE(navigation_allowed("app://localhost/manual/get-api-key/1.png"));
  for (const char* uri : {"app://localhost.evil.test/index.html", "app://other/index.html", "APP://localhost/",
                          "http://127.0.0.1:1420/", "file:///etc/passwd", "about:blank", "https://example.com/"}) {
    EXPECT_FALSE(navigation_allowed(uri)) << uri;
  }
  EXPECT_TRUE(navigation_allowed("http://127.0.0.1:1420/src/main.ts", "http://127.0.0.1:1420/"));
  EXPECT_FALSE(navigation_allowed("http://127.0.0.1:14200/", "http://127.0.0.1:1420/"));
  EXPECT_TRUE(navigation_allowed("http://127.0.0.1:1420/src/main.ts", "http://127.0.0.1:1420"));
  EXPECT_FALSE(navigation_allowed("http://127.0.0.1:1420@elsewhere.example/", "http://127.0.0.1:1420"));
}

TEST(EventScript, CallsTheDispatcherWithTheNameAndPayload) {
  EXPECT_EQ(event_script("task-progress", R"({"message":"a\"b"})"),
            R"(window.__panelwrightEvent?.("task-progress", {"message":"a\"b"});)");
  // Line and paragraph separators become escapes; other text stays as it is.
  EXPECT_EQ(event_script("e\"\n", "{\"m\":\"\xE2\x80\xA8ไทย\xE2\x80\xA9\"}"),
            "window.__panelwrightEvent?.(\"e\\\"\\n\", {\"m\":\"\\u2028ไทย\\u2029\"});");
}

TEST(LateReply, TheAcknowledgementNamesTheCallAndTheResultFollowsAsAScript) {
  EXPECT_EQ(pending_reply_json(7), R"({"__panelwrightPending":7})");
  EXPECT_NE(kPageBridgeScript.find(kPendingReplyKey), std::string_view::npos) << "the page script reads the same key";
  EXPECT_EQ(reply_script(7, std::string("{\"a\":\"\xE2\x80\xA8\"}")),
            "window.__panelwrightReply?.(7, true, {\"a\":\"\\u2028\"});");
  EXPECT_EQ(reply_script(8, std::string("null")), "window.__panelwrightReply?.(8, true, null);");
  EXPECT_EQ(reply_script(9, fail("Chapter \"x\" not found\n")),
            R"(window.__panelwrightReply?.(9, false, "Chapter \"x\" not found\n");)");
}

TEST(LateReply, AStringWithoutEscapesIsTakenAsItStands) {
  EXPECT_EQ(unescaped_json_string(R"("data:image/png;base64,iVBO+/=")"), "data:image/png;base64,iVBO+/=");
  EXPECT_EQ(unescaped_json_string(R"("หน้า")"), "หน้า");
  EXPECT_EQ(unescaped_json_string(R"("")"), "");
  for (const std::string_view json : {R"("a\"b")", R"("a\nb")", R"("a\\")",
                                      R"("a")"
                                      "\n",
                                      R"("a" "b")", R"({"a":"b"})", R"(["a"])", R"(")", "null", ""}) {
    EXPECT_EQ(unescaped_json_string(json), std::nullopt) << json;
  }
}

TEST(Automation, TakesALoopbackChapterSourceOnlyInAutomationMode) {
  const std::string standard = "https://api.mangadex.org";
  struct Case {
    Environment env;
    std::string expected;
  };
  const std::vector<Case> cases{
      {{}, standard},
      {{{"PANELWRIGHT_MANGADEX_API_BASE_URL", "http://127.0.0.1:9/"}}, standard},
      {{{"PANELWRIGHT_AUTOMATION", "0"}, {"PANELWRIGHT_MANGADEX_API_BASE_URL", "http://127.0.0.1:9/"}}, standard},
      {{{"PANELWRIGHT_AUTOMATION", "1"}}, standard},
      {{{"PANELWRIGHT_AUTOMATION", "1"}, {"PANELWRIGHT_MANGADEX_API_BASE_URL", "http://127.0.0.1:9/api"}},
       "http://127.0.0.1:9/api"},
      {{{"PANELWRIGHT_AUTOMATION", "1"}, {"PANELWRIGHT_MANGADEX_API_BASE_URL", "http://localhost:9"}},
       "http://localhost:9"},
      {{{"PANELWRIGHT_AUTOMATION", "1"}, {"PANELWRIGHT_MANGADEX_API_BASE_URL", "http://[::1]:9"}}, "http://[::1]:9"},
      {{{"PANELWRIGHT_AUTOMATION", "1"}, {"PANELWRIGHT_MANGADEX_API_BASE_URL", "https://example.com"}}, standard},
      {{{"PANELWRIGHT_AUTOMATION", "1"}, {"PANELWRIGHT_MANGADEX_API_BASE_URL", "http://127.0.0.1.example.com/"}},
       standard},
      {{{"PANELWRIGHT_AUTOMATION", "1"}, {"PANELWRIGHT_MANGADEX_API_BASE_URL", "file:///tmp/x"}}, standard},
  };
  for (const auto& c : cases) EXPECT_EQ(mangadex_api_base_url(c.env), c.expected);
  EXPECT_TRUE(automation_mode({{"PANELWRIGHT_AUTOMATION", "1"}}));
  EXPECT_FALSE(automation_mode({{"PANELWRIGHT_AUTOMATION", "true"}}));
}

TEST(ContextThread, RunsTheJobOnAThreadWithAnEightMebibyteStack) {
  std::size_t stack = 0;
  bool other_thread = false;
  const pthread_t caller = pthread_self();
  const auto ran = run_on_context_thread([&] {
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
    other_thread = !pthread_equal(caller, pthread_self());
  });
  ASSERT_TRUE(ran.has_value());
  EXPECT_TRUE(other_thread);
  EXPECT_GE(stack, std::size_t{8} << 20);
}

}  // namespace
}  // namespace pw::shell

#include "shell/command_handler.hpp"

#include <atomic>
#include <stdexcept>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "library/library_commands.hpp"
#include "pipeline/vision_fix.hpp"
#include "settings/settings_commands.hpp"
#include "shell_test_support.hpp"

namespace pw::shell {
namespace {

using ::pw::testing::args_of;
using ::pw::testing::outcome;
using ::pw::testing::ReplySlot;

TEST(CommandTable, NamesTheTwentyTwoCommandsWithHowEachRuns) {
  std::vector<std::pair<std::string, Runs>> table;
  for (const auto& command : command_table()) table.emplace_back(command.name, command.runs);
  const auto S = Runs::Synchronously;
  const auto A = Runs::Asynchronously;
  EXPECT_EQ(table, (std::vector<std::pair<std::string, Runs>>{
                       {"list_chapters", A},          {"load_chapter", A},
                       {"delete_chapter", A},         {"get_page_image", A},
                       {"open_chapter_folder", S},    {"open_original_folder", S},
                       {"open_translated_folder", S}, {"open_external_url", S},
                       {"choose_upload_files", A},    {"upload_files", A},
                       {"import_web_chapter", A},     {"download_chapter", A},
                       {"get_settings", S},           {"save_settings", S},
                       {"create_agent_prompt", S},    {"get_page_ocr_blocks", A},
                       {"process_page", A},           {"repair_page", A},
                       {"vision_fix_page", A},        {"prepare_manual_chapter", A},
                       {"render_manual_page", A},     {"render_manual_translations", A}}));
  EXPECT_EQ(find_command("Process_page"), nullptr);
  EXPECT_EQ(find_command("process_page "), nullptr);
  EXPECT_EQ(find_command(""), nullptr);
}

// Runs everything on the calling thread, so asynchronous commands reply before `handle` returns.
Status run_inline(std::function<void()> task) {
  task();
  return ok();
}

class CommandHandlerTest : public pw::testing::TempDirTest {
 protected:
  // The reply of one invocation whose tasks run inline.
  CommandReply call(std::string_view name, std::string_view args_json) {
    CommandHandler handler(std::make_shared<const CommandContext>(pw::testing::context_in(root)), run_inline);
    ReplySlot slot;
    EXPECT_TRUE(handler.handle({std::string(name), args_of(args_json), slot.channel()}));
    EXPECT_TRUE(slot.has_reply());
    return slot.wait().value_or(fail("no reply"));
  }
};

struct DecodingCase {
  std::string command;
  std::string args;
  std::string error;
};

TEST_F(CommandHandlerTest, RefusesTheFirstArgumentThatDoesNotDecodeWithItsKeyCommandAndReason) {
  const std::vector<DecodingCase> cases{
      {"get_page_image", R"({"chapterId":"c","pageIndex":-1,"preferTranslated":true})",
       "invalid args `pageIndex` for command `get_page_image`: invalid value: integer `-1`, expected u64"},
      {"get_page_image", R"({"chapterId":"c","pageIndex":1.5,"preferTranslated":true})",
       "invalid args `pageIndex` for command `get_page_image`: invalid type: floating point `1.5`, expected u64"},
      {"get_page_image", R"({"chapterId":"c","pageIndex":"3","preferTranslated":true})",
       "invalid args `pageIndex` for command `get_page_image`: invalid type: string \"3\", expected u64"},
      {"get_page_image", R"({"chapterId":"c","pageIndex":0,"preferTranslated":"yes"})",
       "invalid args `preferTranslated` for command `get_page_image`: invalid type: string \"yes\", expected a "
       "boolean"},
      {"load_chapter", R"({})",
       "invalid args `chapterId` for command `load_chapter`: command load_chapter missing required key chapterId"},
      {"load_chapter", R"({"chapterId":null})",
       "invalid args `chapterId` for command `load_chapter`: invalid type: null, expected a string"},
      {"upload_files", R"({"mangaTitle":"m","chapterTitle":"c","filePaths":["a",2],"targetLanguage":"Thai"})",
       "invalid args `filePaths` for command `upload_files`: invalid type: integer `2`, expected a string"},
      {"vision_fix_page", R"({"chapterId":"c","pageIndex":0,"selectedIds":"b001"})",
       "invalid args `selectedIds` for command `vision_fix_page`: invalid type: string \"b001\", expected a "
       "sequence"},
      {"vision_fix_page", R"({"chapterId":"c","pageIndex":0,"selectedIds":[],"selectionBbox":[1,2,3]})",
       "invalid args `selectionBbox` for command `vision_fix_page`: invalid length 3, expected struct "
       "SelectionBbox with 4 elements"},
      {"vision_fix_page", R"({"chapterId":"c","pageIndex":0,"selectedIds":[],"selectionBbox":{"x":1,"y":2,"w":3}})",
       "invalid args `selectionBbox` for command `vision_fix_page`: missing field `h`"},
      {"process_page", R"({"chapterId":"c","pageIndex":0,"targetLanguage":"Thai","temperature":"hot"})",
       "invalid args `temperature` for command `process_page`: invalid type: string \"hot\", expected f64"},
      {"save_settings", R"({"settings":{"model":"m"}})",
       "invalid args `settings` for command `save_settings`: missing field `base_system_prompt`"},
      // Arguments are read from an object only; anything else has no keys.
      {"load_chapter", R"(["c"])",
       "invalid args `chapterId` for command `load_chapter`: command load_chapter missing required key chapterId"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " " + c.args);
    EXPECT_EQ(outcome(call(c.command, c.args)), "error: " + c.error);
  }
  // Nothing was run: no data folder came into being.
  EXPECT_FALSE(std::filesystem::exists(root / "app.panelwright"));
}

TEST_F(CommandHandlerTest, RunsTheOperationWithItsArgumentsAndIgnoresKeysItDoesNotName) {
  EXPECT_EQ(outcome(call("list_chapters", R"({"unused":[1,2]})")), "ok: []");
  const auto missing = call("load_chapter", R"({"chapterId":"nope","pageIndex":-1})");
  ASSERT_FALSE(missing.has_value());
  EXPECT_THAT(missing.error(), ::testing::Not(::testing::HasSubstr("invalid args")));
  std::filesystem::create_directories(root / "app.panelwright/data/chapters/gone/source");
  EXPECT_EQ(outcome(call("delete_chapter", R"({"chapterId":"gone"})")), "ok: null");
  EXPECT_FALSE(std::filesystem::exists(root / "app.panelwright/data/chapters/gone"));

  const auto saved = call("save_settings", R"({"settings":{"api_key":null,"model":"gemini-x","vision_model":null,
      "base_system_prompt":"","custom_system_prompt":null,"target_language":"Thai","source_language":"ja",
      "ocr_text_note":null,"temperature":0.7,"thinking_level":"LOW","min_font_size":12,"max_font_size":30,
      "font_scale":0.9,"line_spacing":1,"text_weight":"bold","group_text_blocks":true,"debug_bbox_overlay":false,
      "grouping_aggressiveness":"balanced","text_fit_mode":"strict","render_cleanup_mode":"white_fill",
      "text_outline_width":10,"text_outline_color":"#FFFFFF","someday":1}})");
  ASSERT_TRUE(saved.has_value()) << saved.error();
  const auto response = json::read<SettingsResponse>(*saved);
  ASSERT_TRUE(response.has_value()) << response.error();
  EXPECT_EQ(response->model, "gemini-x");
  EXPECT_EQ(response->source_language, "Japanese");
  EXPECT_EQ(response->thinking_level, "low");
  EXPECT_EQ(outcome(call("get_settings", "{}")), outcome(saved));
}

TEST_F(CommandHandlerTest, PageCommandsReachTheirOperations) {
  // Well-formed arguments with a chapter id that is not one folder name: the operation's refusal.
  const std::vector<std::pair<std::string, std::string>> calls{
      {"get_page_ocr_blocks", R"({"chapterId":"../x","pageIndex":0})"},
      {"process_page", R"({"chapterId":"../x","pageIndex":0,"targetLanguage":"Thai","temperature":null})"},
      {"repair_page", R"({"chapterId":"../x","pageIndex":0,"targetLanguage":"Thai","temperature":0})"},
      {"vision_fix_page", R"({"chapterId":"../x","pageIndex":0,"selectedIds":["b001"],
                             "selectionBbox":{"x":1,"y":2,"w":3,"h":4},"targetLanguage":"Thai"})"},
      {"prepare_manual_chapter", R"({"chapterId":"../x","targetLanguage":"Thai"})"},
      {"render_manual_page", R"({"chapterId":"../x","pageIndex":0})"},
      {"render_manual_translations", R"({"chapterId":"../x"})"},
  };
  for (const auto& [name, args] : calls) {
    SCOPED_TRACE(name);
    const auto reply = call(name, args);
    ASSERT_FALSE(reply.has_value());
    EXPECT_THAT(reply.error(), ::testing::Not(::testing::HasSubstr("invalid args")));
    EXPECT_THAT(reply.error(), ::testing::StartsWith("Invalid chapter id"));
  }
  EXPECT_EQ(outcome(call("vision_fix_page", R"({"chapterId":"../x","pageIndex":0,"selectedIds":[],
                                                "selectionBbox":[1,2,3,4],"targetLanguage":"Thai"})")),
            "error: No OCR blocks selected. Use Repair Page first if the text has no bbox.");
}

TEST_F(CommandHandlerTest, ErrorTextsTravelUnchanged) {
  const std::string name = "ประมวลผล \"page\"\nnext";
  CommandHandler handler(std::make_shared<const CommandContext>(pw::testing::context_in(root)), run_inline);
  ReplySlot slot;
  EXPECT_FALSE(handler.handle({name, args_of("{}"), slot.channel()}));
  EXPECT_FALSE(slot.has_reply());
  EXPECT_EQ(command_not_found(name), "Command ประมวลผล \"page\"\nnext not found");

  // Operation errors are the reply as the operation gave them: quotes, backslashes, Thai.
  const auto library = pw::testing::context_in(root).app;
  for (const std::string id : {"ตอน \"1\"", "a\\b/c"}) {
    const auto expected = load_chapter(library, id);
    ASSERT_FALSE(expected.has_value());
    EXPECT_EQ(outcome(call("load_chapter", json::dump_compact(json::Json{{"chapterId", id}}))),
              "error: " + expected.error());
  }
}

TEST(CommandArgs, OptionalKeysTakeNullOrAbsenceAsNone) {
  const CommandArgs args("process_page", args_of(R"({"temperature":null,"zero":0,"thinkingLevel":"high"})"));
  EXPECT_EQ(args.get<std::optional<double>>("temperature").value(), std::nullopt);
  EXPECT_EQ(args.get<std::optional<double>>("missing").value(), std::nullopt);
  EXPECT_EQ(args.get<std::optional<double>>("zero").value(), std::optional<double>(0.0));
  EXPECT_EQ(args.get<std::optional<std::string>>("thinkingLevel").value(), std::optional<std::string>("high"));
}

TEST(CommandArgs, SelectionBboxAndSettingsInputInObjectAndArrayForm) {
  const CommandArgs args("x", args_of(R"({"object":{"x":1,"y":2.5,"w":30,"h":40,"extra":true},"array":[1,2.5,30,40],
      "settings":[null,"m",null,[],[],"base",null,"Thai","English",null,0.5,"off",0.5,"low",14,34,0.86,0.92,"bold",
                  true,true,"balanced","balanced","text_inpaint",20,"#ffffff"]})"));
  for (const char* key : {"object", "array"}) {
    const auto box = args.get<SelectionBbox>(key);
    ASSERT_TRUE(box.has_value()) << box.error();
    EXPECT_EQ(std::vector<double>({box->x, box->y, box->w, box->h}), std::vector<double>({1, 2.5, 30, 40}));
  }
  const auto settings = args.get<SettingsInput>("settings");
  ASSERT_TRUE(settings.has_value()) << settings.error();
  EXPECT_EQ(settings->model, "m");
  EXPECT_EQ(settings->render.text_outline_color, "#ffffff");
  const auto object = CommandArgs("x", args_of(R"({"settings":{"model":"m"}})")).get<SettingsInput>("settings");
  EXPECT_FALSE(object.has_value());
}

// A chooser that holds every caller until released, counting how many wait at once.
class GateChooser final : public FileChooser {
 public:
  Result<std::vector<std::filesystem::path>> choose_image_files() override {
    std::unique_lock lock(mutex_);
    waiting_ += 1;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
    return std::vector<std::filesystem::path>{"/pics/" + std::to_string(waiting_) + ".png"};
  }
  bool wait_for_waiters(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return waiting_ >= count; });
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int waiting_ = 0;
  bool open_ = false;
};

TEST_F(CommandHandlerTest, AsynchronousCommandsOverlapWhileASynchronousOneAnswersAtOnce) {
  auto context = pw::testing::context_in(root);
  auto chooser = std::make_shared<GateChooser>();
  context.file_chooser = chooser;
  const CommandHandler handler(std::make_shared<const CommandContext>(std::move(context)));
  ReplySlot first, second, listed;
  ASSERT_TRUE(handler.handle({"choose_upload_files", args_of("{}"), first.channel()}));
  ASSERT_TRUE(handler.handle({"choose_upload_files", args_of("{}"), second.channel()}));
  ASSERT_TRUE(chooser->wait_for_waiters(2)) << "the two tasks did not run side by side";

  ASSERT_TRUE(handler.handle({"get_settings", args_of("{}"), listed.channel()}));
  EXPECT_TRUE(listed.has_reply()) << "a synchronous command replies before the handler returns";
  EXPECT_FALSE(first.has_reply());
  EXPECT_FALSE(second.has_reply());

  chooser->open();
  for (auto* slot : {&first, &second}) {
    const auto reply = slot->wait();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(outcome(*reply), R"(ok: ["/pics/2.png"])");
  }
}

class ThrowingChooser final : public FileChooser {
 public:
  Result<std::vector<std::filesystem::path>> choose_image_files() override { throw std::runtime_error("boom"); }
};

TEST_F(CommandHandlerTest, AnEscapingExceptionOrAMissingThreadBecomesTheReply) {
  auto context = pw::testing::context_in(root);
  context.file_chooser = std::make_shared<ThrowingChooser>();
  const auto shared = std::make_shared<const CommandContext>(std::move(context));

  ReplySlot thrown;
  ASSERT_TRUE(CommandHandler(shared, run_inline).handle({"choose_upload_files", args_of("{}"), thrown.channel()}));
  EXPECT_EQ(outcome(thrown.wait()), "error: choose_upload_files failed: boom");

  ReplySlot refused;
  const CommandHandler no_threads(shared, [](std::function<void()>) -> Status { return fail("no threads left"); });
  ASSERT_TRUE(no_threads.handle({"choose_upload_files", args_of("{}"), refused.channel()}));
  EXPECT_EQ(outcome(refused.wait()), "error: no threads left");
}

}  // namespace
}  // namespace pw::shell

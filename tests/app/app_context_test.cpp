/*
 * Drives commands of the settings and library parts through one AppContext, to show that they
 * share its folders, credential store and event sink. The fixture points the context into a
 * temporary folder and keeps its own handle on the in-memory store, so a test can look at what a
 * command left there. Events go through emit to whatever callable app.events holds at that moment.
 */
#include "app/app_context.hpp"

#include <stdexcept>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "library/library_commands.hpp"
#include "settings/memory_credential_store.hpp"
#include "settings/settings_commands.hpp"
#include "support/temp_dir.hpp"

namespace pw {
namespace {

class AppContextTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    app.dirs.app_data_dir = root / "app";
    app.dirs.working_dir = root;
    app.credentials = store;
  }

  // Shared with app.credentials, so stored_key() shows what save_settings put in through the
  // context.
  std::shared_ptr<MemoryCredentialStore> store = std::make_shared<MemoryCredentialStore>();
  AppContext app;
};

TEST_F(AppContextTest, CommandsOfEveryPartRunOnOneContext) {
  SettingsInput input =
      json::read<SettingsInput>(
          R"({"api_key": "key-1234567890", "model": "m", "base_system_prompt": "", "target_language": "Thai",
      "source_language": "en", "temperature": 0.5, "thinking_level": "off", "min_font_size": 14, "max_font_size": 34,
      "font_scale": 0.86, "line_spacing": 0.92, "text_weight": "bold", "group_text_blocks": true,
      "debug_bbox_overlay": true, "grouping_aggressiveness": "balanced", "text_fit_mode": "balanced",
      "render_cleanup_mode": "text_inpaint", "text_outline_width": 20, "text_outline_color": "#ffffff"})")
          .value();
  ASSERT_TRUE(save_settings(app.settings(), input));
  EXPECT_EQ(store->stored_key(), "key-1234567890") << "the one shared store holds the saved key";
  EXPECT_EQ(get_settings(app.settings())->api_key_source, "settings");

  const auto chapters = list_chapters(app);
  ASSERT_TRUE(chapters) << chapters.error();
  EXPECT_TRUE(chapters->empty());
  EXPECT_TRUE(std::filesystem::is_directory(root / "app" / "data" / "chapters"));
}

TEST_F(AppContextTest, EventsReachTheSinkAndAFailedSendIsIgnored) {
  app.emit("task-progress", {{"stage", "ocr"}});  // no sink: nothing happens

  std::vector<std::pair<std::string, json::Json>> sent;
  // sent is a local while app is a fixture member that outlives it, so this sink must not be
  // called once the test body has returned.
  app.events = [&](const std::string& event, const json::Json& payload) { sent.emplace_back(event, payload); };
  app.emit("task-progress", {{"stage", "ocr"}});
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].first, "task-progress");
  EXPECT_EQ(sent[0].second.at("stage"), "ocr");

  // An exception that left emit would fail the test, so reaching the end is the check.
  app.events = [](const std::string&, const json::Json&) { throw std::runtime_error("window gone"); };
  app.emit("task-progress", {{"stage", "done"}});
}

}  // namespace
}  // namespace pw

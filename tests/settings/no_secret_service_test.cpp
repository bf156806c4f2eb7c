// The credential store with no Secret Service: the session bus address points at a socket
// that does not exist. Set before GLib first looks at the bus, in this program's own main.
#include <cstdlib>

#include <gtest/gtest.h>

#include "core/files.hpp"
#include "settings/secret_service_store.hpp"
#include "settings/settings_commands.hpp"
#include "support/temp_dir.hpp"

namespace pw {
namespace {

using NoSecretService = testing::TempDirTest;

// The opening words are fixed, while the rest is searched just for the two names, so the advice
// can be reworded without breaking the tests.
void expect_not_saved_text(const std::string& error) {
  EXPECT_TRUE(error.starts_with("The API key was not saved: no system keyring (Secret Service) could be reached"))
      << error;
  EXPECT_NE(error.find("GEMINI_API_KEY"), std::string::npos) << error;
  EXPECT_NE(error.find(".env"), std::string::npos) << error;
}

TEST_F(NoSecretService, ReadingGivesNoKeyAndSavingFailsClearly) {
  // The store's limit of 20 seconds is twice the bound checked at the end, so a call that waited
  // its limit out would fail the test.
  SecretServiceStore store(std::chrono::seconds(20));
  const auto started = std::chrono::steady_clock::now();
  // An unreachable keyring reads as "no key", not as an error; saving is where the failure is
  // reported.
  EXPECT_EQ(store.read_api_key(), std::nullopt);
  const auto saved = store.save_api_key("lost-key-0000001");
  ASSERT_FALSE(saved);
  expect_not_saved_text(saved.error());
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));  // no waiting on a bus
}

TEST_F(NoSecretService, SaveSettingsWritesNothing) {
  SecretServiceStore store(std::chrono::seconds(20));
  AppDirs dirs;
  // This folder does not exist yet, which lets the checks below tell a save that wrote nothing
  // from one that had already created its folder.
  dirs.app_data_dir = root / "app.panelwright";
  dirs.working_dir = root;
  const Environment environment;
  SettingsInput input = json::read<SettingsInput>(R"({"api_key": " lost-key-0000001 ", "model": "m",
      "base_system_prompt": "", "target_language": "Thai", "source_language": "English", "temperature": 0.5,
      "thinking_level": "off", "min_font_size": 14, "max_font_size": 34, "font_scale": 1, "line_spacing": 1,
      "text_weight": "bold", "group_text_blocks": true, "debug_bbox_overlay": true,
      "grouping_aggressiveness": "balanced", "text_fit_mode": "balanced", "render_cleanup_mode": "white_fill",
      "text_outline_width": 20, "text_outline_color": "#ffffff"})")
                            .value();
  const auto response = save_settings({dirs, environment, store}, input);
  ASSERT_FALSE(response);
  expect_not_saved_text(response.error());
  // A refused key must stop the save before its first write, or the user would see an error while
  // the other settings had changed.
  EXPECT_FALSE(path_exists(dirs.app_data_dir / "settings.json"));
  EXPECT_FALSE(path_exists(dirs.app_data_dir));

  // The settings still read, without a key.
  const auto current = get_settings({dirs, environment, store});
  ASSERT_TRUE(current) << current.error();
  EXPECT_EQ(current->api_key_source, "missing");
  EXPECT_FALSE(path_exists(dirs.app_data_dir / "settings.json"));
}

}  // namespace
}  // namespace pw

int main(int argc, char** argv) {
  // "unix:path=" is the D-Bus address form for a socket in the file system. Setting it with
  // overwrite on replaces an inherited address, so the tests cannot reach the real session's
  // keyring.
  const std::string nowhere = "unix:path=" + (std::filesystem::temp_directory_path() / "pw-no-such-bus").string();
  ::setenv("DBUS_SESSION_BUS_ADDRESS", nowhere.c_str(), 1);
  ::unsetenv("DISPLAY");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

/*
 * Checks how the AI configuration is put together from settings.json, the credential store, a .env
 * file and the process environment, and how runtime overrides are laid over it. Each source is
 * under the test's control: two files in a temporary folder and two members that stand for the
 * store and the environment. The configuration is built anew on each call, so a test can change
 * one source and ask again.
 */
#include "settings/ai_config.hpp"

#include <gtest/gtest.h>

#include "core/files.hpp"
#include "settings/app_settings.hpp"
#include "settings/memory_credential_store.hpp"
#include "support/temp_dir.hpp"

namespace pw {
namespace {

// The full texts are compared, so rewording either message in the program has to be matched here.
constexpr const char* kMissingKey = "Google Gemini API key is missing. Open Settings and save your API key first.";
constexpr const char* kMissingBase = "Google Gemini API Base URL is missing. Open Settings and enter a base URL first.";

class AiConfigTest : public testing::TempDirTest {
 protected:
  // The base set-up runs first because root is used right after it. Settings and .env get separate
  // folders, as the program looks for them in different places.
  void SetUp() override {
    TempDirTest::SetUp();
    dirs.app_data_dir = root / "data";
    dirs.working_dir = root / "work";
    ASSERT_TRUE(create_dirs(dirs.app_data_dir));
    ASSERT_TRUE(create_dirs(dirs.working_dir));
  }
  void settings_file(std::string_view text) { ASSERT_TRUE(write_file(dirs.app_data_dir / "settings.json", text)); }
  void env_file(std::string_view text) { ASSERT_TRUE(write_file(dirs.working_dir / ".env", text)); }
  // Returns a marker on success, so a test expecting an error fails with a readable difference.
  std::string config_error() {
    const auto config = ai_config({dirs, environment, store});
    return config ? "<no error>" : config.error();
  }

  AppDirs dirs;
  Environment environment;
  MemoryCredentialStore store;
};

TEST_F(AiConfigTest, BuildsFromTheSettings) {
  // Model, key and thinking level are cleaned up, while the custom prompt and the OCR note keep
  // their spaces. The language code ja becomes the name Japanese, and the temperature is rounded
  // to one decimal, from 0.33 to 0.3.
  settings_file(R"({"model": " gemini-x ", "temperature": 0.33, "thinking_level": "HIGH",
                    "source_language": "ja", "custom_system_prompt": "  extra  ", "ocr_text_note": " ",
                    "base_system_prompt": "Be brief."})");
  store.save_api_key(" saved-key ").value();
  const auto config = ai_config({dirs, environment, store});
  ASSERT_TRUE(config) << config.error();
  EXPECT_EQ(config->api_key, "saved-key");
  EXPECT_EQ(config->model, "gemini-x");
  EXPECT_EQ(config->base_url, DEFAULT_GEMINI_BASE_URL);
  EXPECT_EQ(config->system_prompt, "Be brief.");
  EXPECT_EQ(config->source_language, "Japanese");
  EXPECT_EQ(config->thinking_level, "high");
  EXPECT_EQ(config->custom_system_prompt, "  extra  ");
  EXPECT_EQ(config->ocr_text_note, " ");
  EXPECT_EQ(config->temperature, 0.3);
  EXPECT_EQ(config->provider, AiProvider::Gemini);
  EXPECT_EQ(provider_key(config->provider), "gemini");
  EXPECT_EQ(provider_display_name(config->provider), "Google Gemini");
}

TEST_F(AiConfigTest, KeyFallsBackToTheEnvironmentFileThenTheProcess) {
  store.save_api_key("   ").value();  // blank counts as none
  environment["GEMINI_API_KEY"] = "process-key";
  EXPECT_EQ(ai_config({dirs, environment, store})->api_key, "process-key");
  // The .env entry wins over the process variable that is still set, and its spaces are trimmed
  // inside the quotes.
  env_file("GEMINI_API_KEY=\" file-key \"\n");
  EXPECT_EQ(ai_config({dirs, environment, store})->api_key, "file-key");
  // A blank entry in the file still counts as the answer: the process key is not tried, and the
  // key is reported missing.
  env_file("GEMINI_API_KEY=\n");
  EXPECT_EQ(config_error(), kMissingKey);
}

TEST_F(AiConfigTest, MissingKeyIsReportedBeforeTheBaseUrl) {
  // Both the stored and the environment base URL are unusable here, and so is the key. Only one
  // error is returned, and the key comes first.
  settings_file(R"({"api_base_url": "/openai"})");
  environment["GEMINI_API_BASE_URL"] = "/openai";
  EXPECT_EQ(config_error(), kMissingKey);
}

TEST_F(AiConfigTest, BlankStoredBaseUrlUsesTheEnvironment) {
  store.save_api_key("k").value();
  // Known endpoint endings are cut from the stored URL. This one is nothing but an ending, so it
  // counts as blank and the default is used.
  settings_file(R"({"api_base_url": "/chat/completions/"})");
  EXPECT_EQ(ai_config({dirs, environment, store})->base_url, DEFAULT_GEMINI_BASE_URL);
  // The ending is cut from environment values too, along with the last slash.
  environment["AI_API_BASE_URL"] = "https://ai.test/v1/openai/";
  EXPECT_EQ(ai_config({dirs, environment, store})->base_url, "https://ai.test/v1");
  // The .env value is chosen over the process variable set above, which stays set for the rest of
  // the test.
  env_file("GEMINI_API_BASE_URL=https://gemini.test/v1beta/\n");
  EXPECT_EQ(ai_config({dirs, environment, store})->base_url, "https://gemini.test/v1beta");
  // Once cut, this value is blank. It does not fall through to the process variable or the
  // default, so the base URL is reported missing.
  env_file("GEMINI_API_BASE_URL=/openai\n");
  EXPECT_EQ(config_error(), kMissingBase);
}

TEST_F(AiConfigTest, SettingsErrorsPassUnchanged) {
  settings_file("{");
  EXPECT_EQ(config_error(), "EOF while parsing an object at line 1 column 1");
}

TEST(AiRuntimeOverrides, LaidOverTheConfig) {
  AiConfig base;
  base.model = "m";
  base.temperature = 0.5;
  base.thinking_level = "low";
  base.api_key = "k";

  AiConfig config = base;
  // No overrides at all leave the configuration as it was.
  apply_runtime_overrides(config, std::nullopt);
  EXPECT_EQ(config.model, "m");

  // A model of just spaces counts as not given, and members left out of the overrides keep their
  // current values.
  apply_runtime_overrides(config, AiRuntimeOverrides{.model = "  "});
  EXPECT_EQ(config.model, "m");
  EXPECT_EQ(config.thinking_level, "low");

  // The temperature is limited to 2.0 at the top, and the texts are trimmed or lowercased as they
  // are for settings.
  apply_runtime_overrides(config,
                          AiRuntimeOverrides{.temperature = 3.0, .model = " gemini-x ", .thinking_level = "HIGH"});
  EXPECT_EQ(config.model, "gemini-x");
  EXPECT_EQ(config.temperature, 2.0);
  EXPECT_EQ(config.thinking_level, "high");

  // Overrides are applied to the already changed configuration. 0.25 lies halfway between two
  // tenths and goes up to 0.3. The key is not part of the overrides and survives all the calls.
  apply_runtime_overrides(config, AiRuntimeOverrides{.temperature = 0.25, .model = "MiniMax-M3", .thinking_level = ""});
  EXPECT_EQ(config.model, "MiniMax-M3");  // used as given
  EXPECT_EQ(config.temperature, 0.3);
  EXPECT_EQ(config.thinking_level, "off");
  EXPECT_EQ(config.api_key, "k");
}

}  // namespace
}  // namespace pw

/*
 * Runs the save and read commands of the settings view against a temporary folder and an in-memory
 * key store. Input starts as JSON text, is decoded to a record, merged over the stored settings
 * and written to settings.json, while the key goes to the store and comes back just as a mask and
 * a source name. The fixture holds the folders, environment and store that each command receives,
 * so a test changes one of them and calls again. Masking, decoding and merging are also tested
 * alone, without files.
 */
#include "settings/settings_commands.hpp"

#include <gtest/gtest.h>

#include "core/files.hpp"
#include "settings/memory_credential_store.hpp"
#include "support/temp_dir.hpp"

namespace pw {
namespace {

// What the settings view sends, as JSON; `extra` members are spliced in before the end.
std::string input_json(std::string_view extra = "") {
  // The text stops before its closing brace so that members can be added. Optional members such as
  // api_key and vision_model are left out, which makes the plain input a test of their defaults.
  std::string text = R"({"model": "gemini-x", "base_system_prompt": "Prompt", "target_language": "Japanese",
    "source_language": "en", "temperature": 0.5, "thinking_level": "low", "min_font_size": 12,
    "max_font_size": 30, "font_scale": 1, "line_spacing": 1, "text_weight": "bold",
    "group_text_blocks": false, "debug_bbox_overlay": false, "grouping_aggressiveness": "balanced",
    "text_fit_mode": "balanced", "render_cleanup_mode": "bubble_clean", "text_outline_width": 4,
    "text_outline_color": "#000000")";
  if (!extra.empty()) text += ", " + std::string(extra);
  return text + "}";
}

// The result is unwrapped without a check, so `extra` must be valid members that do not repeat a
// key of the base text.
SettingsInput input_from(std::string_view extra = "") { return json::read<SettingsInput>(input_json(extra)).value(); }

// The commands take their context as {dirs, environment, store}, built anew at each call, so a
// change to a field counts from the next call on.
class SettingsCommands : public testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // Two levels are missing here, so a first save has to create the parent folder as well.
    dirs.app_data_dir = root / "missing" / "app.panelwright";
    dirs.working_dir = root;
  }
  fs::path file() const { return dirs.app_data_dir / "settings.json"; }
  SettingsResponse save(std::string_view extra = "") {
    auto response = save_settings({dirs, environment, store}, input_from(extra));
    EXPECT_TRUE(response) << response.error();
    // After a failed save the test goes on with an empty response; the expectation above has
    // already recorded the error.
    return response.value_or(SettingsResponse{});
  }
  AppSettings saved() {
    MemoryCredentialStore none;
    return read_settings({dirs, {}, none}).value();
  }

  AppDirs dirs;
  Environment environment;
  MemoryCredentialStore store;
};

TEST(ApiKeyMask, CountsCodePoints) {
  // Up to ten code points give "saved"; from eleven on, the first seven and last four are shown.
  // Blanks are trimmed first, so the padded ten-digit key counts as 10, not 14. Ten "é" take 20
  // bytes in UTF-8 and would be masked in part if bytes were counted.
  const std::pair<const char*, const char*> cases[] = {
      {"", "saved"},
      {"0123456789", "saved"},
      {"  0123456789  ", "saved"},
      {"0123456789a", "0123456...789a"},
      {"AIzaSyA-very-long-key-1234", "AIzaSyA...1234"},
      {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", "saved"},
      {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9xx\u4e2d\u6587",
       "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9...xx\u4e2d\u6587"},
  };
  for (const auto& [key, masked] : cases) EXPECT_EQ(mask_api_key(key), masked) << key;
}

TEST(SettingsInputRecord, DecodingRulesAndErrors) {
  const SettingsInput input = input_from();
  EXPECT_EQ(input.api_key, std::nullopt);
  // The vision settings are absent from the input and take over the general temperature and
  // thinking level.
  EXPECT_EQ(input.vision_temperature, 0.5);
  EXPECT_EQ(input.vision_thinking_level, "low");
  EXPECT_TRUE(input.custom_builtin_models.empty());

  auto missing = json::read<SettingsInput>(R"({"api_key": "k", "target_language": "x"})");
  ASSERT_FALSE(missing);
  // Column 40 is the closing brace: a field can be called missing only once the object has ended.
  EXPECT_EQ(missing.error(), "missing field `model` at line 1 column 40");
  std::string text = input_json();
  // 15 is the length of `"font_scale": 1`, so the comma after it stays and the text is still valid
  // JSON.
  text.replace(text.find("\"font_scale\": 1"), 15, "\"font_scale\": \"big\"");
  auto wrong = json::read<SettingsInput>(text);
  ASSERT_FALSE(wrong);
  EXPECT_TRUE(wrong.error().starts_with("invalid type: string \"big\", expected f64 at line 3 column"))
      << wrong.error();

  // The array form holds all 26 values in order.
  const std::string array = R"([null, "m", null, [], [], "p", null, "Thai", "English", null, 0.5, "off", 0.5, "low",
                                14, 34, 0.86, 0.92, "bold", true, true, "balanced", "balanced", "white_fill", 20, "#ffffff"])";
  auto from_array = json::read<SettingsInput>(array);
  ASSERT_TRUE(from_array) << from_array.error();
  // The second and the last value are checked, so a field added or dropped between them would show
  // as a shift.
  EXPECT_EQ(from_array->model, "m");
  EXPECT_EQ(from_array->render.text_outline_color, "#ffffff");
}

TEST_F(SettingsCommands, SaveWritesTheMergedRecordAndAnswers) {
  // The provider, base URL and output folder sent here are not taken over: the file must hold the
  // fixed provider, the default URL and null.
  const auto response = save(R"("api_base_url": "https://elsewhere", "ai_provider": "openai", "output_dir": "/x",
                                 "custom_builtin_models": [" a ", "gemini-x"], "custom_system_prompt": "  ")");
  const std::string text = read_text_file(file()).value();
  const auto written = json::parse(text).value();
  EXPECT_TRUE(written.find("api_key")->is_null());
  EXPECT_TRUE(written.find("output_dir")->is_null());
  EXPECT_TRUE(written.find("openai_api_key")->is_null());
  EXPECT_TRUE(written.find("openai_model")->is_null());
  EXPECT_TRUE(written.find("openai_api_base_url")->is_null());
  EXPECT_EQ(written.find("ai_provider")->string(), "gemini");
  EXPECT_EQ(written.find("api_base_url")->string(), DEFAULT_GEMINI_BASE_URL);
  // The input has the integer 12; it is held as a double and must be written as a float.
  EXPECT_EQ(written.find("min_font_size")->kind(), json::Value::Kind::Float);

  EXPECT_EQ(response.ai_provider, "gemini");
  EXPECT_EQ(response.model, "gemini-x");
  // The model in use belongs to this list, and since "gemini-x" is already there it is not added
  // twice.
  EXPECT_EQ(response.custom_builtin_models, (std::vector<std::string>{"a", "gemini-x"}));
  EXPECT_EQ(response.custom_system_prompt, std::nullopt);
  EXPECT_EQ(response.source_language, "English");
  EXPECT_EQ(response.target_language, "Japanese");
  EXPECT_EQ(response.render.render_cleanup_mode, "bubble_clean");
  EXPECT_EQ(response.settings_path, path_text(file()));
  EXPECT_EQ(response.effective_output_dir, path_text(dirs.app_data_dir / "data"));
  // Saving also prepares the output folders, not just the settings file.
  EXPECT_TRUE(fs::is_directory(dirs.app_data_dir / "data" / "chapters"));
  EXPECT_EQ(response.api_key_source, "missing");
  EXPECT_FALSE(response.has_api_key);
  EXPECT_EQ(response.masked_api_key, std::nullopt);
}

TEST_F(SettingsCommands, ResponseHasThe33KeysInOrderAndNoKey) {
  store.save_api_key("0123456789abcd").value();
  const auto response = get_settings({dirs, environment, store});
  ASSERT_TRUE(response) << response.error();
  const auto reply = json::to_json(*response);
  std::vector<std::string> keys;
  for (const auto& [key, value] : reply.items()) keys.push_back(key);
  ASSERT_EQ(keys.size(), 33u);
  EXPECT_EQ(keys.front(), "ai_provider");
  EXPECT_EQ(keys[3], "api_key_source");
  EXPECT_EQ(keys[4], "model");
  EXPECT_EQ(keys[30], "text_outline_color");
  EXPECT_EQ(keys.back(), "settings_path");
  // The whole reply is searched as text, so the key would be caught in whichever field it leaked
  // into.
  EXPECT_EQ(json::dump_compact(reply).find("0123456789abcd"), std::string::npos);
  EXPECT_EQ(reply["min_font_size"].dump(), "14.0");
  EXPECT_EQ(response->masked_api_key, "0123456...abcd");
  EXPECT_FALSE(path_exists(file()));  // reading creates no settings file
}

TEST_F(SettingsCommands, KeyIsKeptUnlessANewOneIsGiven) {
  store.save_api_key("saved-key-0001").value();
  // Four ways to give no key: member absent, null, empty and blank. None of them may clear the
  // stored key, since the view never receives it and cannot send it back.
  for (std::string_view key : {"", R"("api_key": null)", R"("api_key": "")", R"("api_key": "   ")"}) {
    const auto response = save(key);
    EXPECT_EQ(response.api_key_source, "settings") << key;
    EXPECT_EQ(response.masked_api_key, "saved-k...0001") << key;
    EXPECT_EQ(store.stored_key(), "saved-key-0001");
  }
  const auto response = save(R"("api_key": "  new-key-12345  ")");
  EXPECT_EQ(store.stored_key(), "new-key-12345");
  EXPECT_EQ(response.masked_api_key, "new-key...2345");
  // Just the start of the key is searched for, so a shortened copy in the file would fail too.
  EXPECT_EQ(read_text_file(file())->find("new-key"), std::string::npos);
}

TEST_F(SettingsCommands, KeySourceFallsBackToTheEnvironment) {
  ASSERT_TRUE(write_file(root / ".env", "GEMINI_API_KEY=env-key-0000001\n"));
  auto response = get_settings({dirs, environment, store}).value();
  EXPECT_EQ(response.api_key_source, "dev_fallback");
  EXPECT_TRUE(response.has_api_key);
  EXPECT_EQ(response.masked_api_key, "env-key...0001");
  // The file wins over the process environment, so it has to go before the process value can be
  // seen.
  fs::remove(root / ".env");
  environment["GEMINI_API_KEY"] = "short";
  response = get_settings({dirs, environment, store}).value();
  EXPECT_EQ(response.api_key_source, "dev_fallback");
  // Five characters are too few to mask, so the fixed word stands in for the key.
  EXPECT_EQ(response.masked_api_key, "saved");
}

TEST_F(SettingsCommands, StoreFailureWritesNothing) {
  store.set_reachable(false);
  auto response = save_settings({dirs, environment, store}, input_from(R"("api_key": "new-key-12345")"));
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error(), "The API key was not saved: the test keyring is unreachable.");
  // The key is stored before the file is written; the other order would leave new settings on disk
  // after a reported failure.
  EXPECT_FALSE(path_exists(file()));
  // Without a new key the save goes through.
  EXPECT_TRUE(save_settings({dirs, environment, store}, input_from()));
}

TEST_F(SettingsCommands, UnreadableSettingsFailBothCommands) {
  ASSERT_TRUE(create_dirs(dirs.app_data_dir));
  ASSERT_TRUE(write_file(file(), "{not json"));
  auto saved_response = save_settings({dirs, environment, store}, input_from(R"("api_key": "new-key-12345")"));
  ASSERT_FALSE(saved_response);
  EXPECT_EQ(saved_response.error(), "key must be a string at line 1 column 2");
  // The stored settings are read before the key is saved, so a broken file leaves the keyring as
  // it was.
  EXPECT_EQ(store.save_attempts(), 0);
  // The broken text must survive, as overwriting it would lose whatever the user could still
  // repair by hand.
  EXPECT_EQ(read_text_file(file()).value(), "{not json");
  EXPECT_EQ(get_settings({dirs, environment, store}).error(), saved_response.error());
}

// `members` replaces part of the base input and the numbers are what the response must hold. A
// value not named keeps the base's: 12, 30, 1, 1 and 4.
struct ClampCase {
  const char* members;
  double min_font, max_font, scale, spacing, outline;
};

TEST_F(SettingsCommands, SaveTimeClamps) {
  // The minimum font size is held to 8..72, and the maximum is capped at 96 and raised to the
  // minimum, so 30 and 20 give 30 and 30. Scale is held to 0.5..2, spacing to 0.8..2 and outline
  // width to 0..40. Values inside a range are not rounded, as 12.5 shows.
  const ClampCase cases[] = {
      {R"("min_font_size": 4, "max_font_size": 6)", 8, 8, 1, 1, 4},
      {R"("min_font_size": 80, "max_font_size": 100)", 72, 96, 1, 1, 4},
      {R"("min_font_size": 30, "max_font_size": 20)", 30, 30, 1, 1, 4},
      {R"("min_font_size": 12.5, "max_font_size": 96)", 12.5, 96, 1, 1, 4},
      {R"("font_scale": 0.3, "line_spacing": 0.5, "text_outline_width": -3)", 12, 30, 0.5, 0.8, 0},
      {R"("font_scale": 2.5, "line_spacing": 2.5, "text_outline_width": 55)", 12, 30, 2.0, 2.0, 40},
  };
  for (const auto& c : cases) {
    std::string members = c.members;
    // The base input names the same keys; a key given twice is refused, so drop the base's.
    std::string base = input_json();
    for (const char* key : {"min_font_size", "max_font_size", "font_scale", "line_spacing", "text_outline_width"}) {
      if (members.find(key) == std::string::npos) continue;
      const auto at = base.find(std::string("\"") + key + "\"");
      // Erases from the opening quote through the next comma, for example `"font_scale": 1,`. This
      // needs a comma after the member, so it would not work for the last one, text_outline_color.
      base.erase(at, base.find(',', at) + 1 - at);
    }
    // Inserts just before the closing brace, the last character of the base text.
    base.insert(base.size() - 1, ", " + members);
    auto response = save_settings({dirs, environment, store}, json::read<SettingsInput>(base).value());
    ASSERT_TRUE(response) << response.error();
    EXPECT_EQ(response->render.min_font_size, c.min_font) << members;
    EXPECT_EQ(response->render.max_font_size, c.max_font) << members;
    EXPECT_EQ(response->render.font_scale, c.scale) << members;
    EXPECT_EQ(response->render.line_spacing, c.spacing) << members;
    EXPECT_EQ(response->render.text_outline_width, c.outline) << members;
  }
}

TEST(SettingsMerge, TextsAndVisionFallbacks) {
  AppSettings stored;
  // The input names no vision model, so the stored one is used, trimmed, and also joins the custom
  // vision models.
  stored.vision_model = " vision-stored ";
  stored.api_key = "old";
  SettingsInput input = input_from(R"("ocr_text_note": " note ", "custom_system_prompt": " extra ")");
  input.base_system_prompt = "   ";
  input.render.text_weight = " SemiBold ";
  input.render.text_outline_color = "ABCDEF";
  input.thinking_level = "MEDIUM";
  input.vision_thinking_level = "off";
  // Temperatures are rounded to tenths and capped at 2, so 0.25 becomes 0.3 and 9 becomes 2.0.
  input.temperature = 0.25;
  input.vision_temperature = 9;
  AppSettings merged = merged_settings(stored, input);
  // No key in the input means the stored one is carried over; a given key replaces it, trimmed, at
  // the end of this test.
  EXPECT_EQ(merged.api_key, "old");
  EXPECT_EQ(merged.vision_model, "vision-stored");
  EXPECT_EQ(merged.custom_vision_models, std::vector<std::string>{"vision-stored"});
  EXPECT_EQ(merged.base_system_prompt, DEFAULT_BASE_SYSTEM_PROMPT);
  EXPECT_EQ(merged.custom_system_prompt, "extra");
  EXPECT_EQ(merged.ocr_text_note, "note");
  EXPECT_EQ(merged.render.text_weight, "semibold");
  EXPECT_EQ(merged.render.text_outline_color, "#abcdef");
  EXPECT_EQ(merged.thinking_level, "medium");
  EXPECT_EQ(merged.vision_thinking_level, "low");
  EXPECT_EQ(merged.temperature, 0.3);
  EXPECT_EQ(merged.vision_temperature, 2.0);

  // "light" is not an accepted weight and gives "bold", the same as an empty text.
  for (const auto& [weight, expected] : {std::pair{"Regular", "regular"}, {"light", "bold"}, {"", "bold"}}) {
    input.render.text_weight = weight;
    EXPECT_EQ(merged_settings(stored, input).render.text_weight, expected);
  }
  // This name is refused as a model here, so the default is used and not the stored
  // "vision-stored".
  input.vision_model = "MiniMax-M3";
  input.api_key = " new ";
  merged = merged_settings(stored, input);
  EXPECT_EQ(merged.vision_model, DEFAULT_GEMINI_MODEL);
  EXPECT_EQ(merged.api_key, "new");
}

}  // namespace
}  // namespace pw

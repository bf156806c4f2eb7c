/*
 * Checks the rules that turn loose setting values into ones the program accepts, first one
 * function at a time and then through normalized_settings, which applies them to a whole record.
 * Most tests are tables of input and expected result, where text that is not recognised gives a
 * default instead of an error. The record tests change one raw record step by step and normalise
 * it again, so each result comes from the raw values and not from an earlier result. Repairs of
 * render values are looser here than the limits applied on saving.
 */
#include "settings/settings_normalizers.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace pw {
namespace {

TEST(SettingsNormalizers, Temperature) {
  // Values are rounded to one decimal, halves upwards, and held to 0..2. 0.449 gives 0.4, so it is
  // rounded once and not by way of 0.45. 1e300 is finite and is capped at 2.0, while NaN and the
  // infinities give the default 0.5.
  const std::pair<double, double> cases[] = {
      {0.04, 0.0},
      {0.25, 0.3},
      {0.449, 0.4},
      {1.96, 2.0},
      {2.5, 2.0},
      {-0.3, 0.0},
      {-0.05, 0.0},
      {0.15, 0.2},
      {0.5, 0.5},
      {1e300, 2.0},
      {std::numeric_limits<double>::quiet_NaN(), 0.5},
      {std::numeric_limits<double>::infinity(), 0.5},
      {-std::numeric_limits<double>::infinity(), 0.5},
  };
  for (const auto& [input, expected] : cases) EXPECT_DOUBLE_EQ(normalize_temperature(input), expected) << input;
  // Results are exact tenths, as a literal of the same value.
  EXPECT_EQ(normalize_temperature(0.7), 0.7);
  // EXPECT_EQ allows no difference, unlike EXPECT_DOUBLE_EQ above. 3 / 10.0 is the same double as
  // 0.3, but 3 * 0.1 is 0.30000000000000004 and would fail here.
  EXPECT_EQ(normalize_temperature(0.25), 0.3);
}

TEST(SettingsNormalizers, EnumeratedValues) {
  // The normalisers share one signature, so a plain function pointer lets a single table cover
  // them all.
  struct Case {
    std::string (*normalise)(std::string_view);
    const char* input;
    const char* expected;
  };
  // Case and outer blanks are ignored, and unknown text gives each function's own default. "off"
  // is a valid thinking level but not a valid vision one, where it becomes "low".
  const Case cases[] = {
      {normalize_thinking_level, " HIGH ", "high"},
      {normalize_thinking_level, "none", "off"},
      {normalize_thinking_level, "OFF", "off"},
      {normalize_thinking_level, "", "off"},
      {normalize_vision_thinking_level, "off", "low"},
      {normalize_vision_thinking_level, "Medium", "medium"},
      {normalize_vision_thinking_level, "bogus", "low"},
      {normalize_text_fit_mode, "Readable", "readable"},
      {normalize_text_fit_mode, "BALANCED", "balanced"},
      {normalize_text_fit_mode, "loose", "balanced"},
      {normalize_grouping_aggressiveness, " conservative", "conservative"},
      {normalize_grouping_aggressiveness, "wild", "balanced"},
      {normalize_render_cleanup_mode, "BUBBLE_CLEAN", "bubble_clean"},
      {normalize_render_cleanup_mode, "Text_Inpaint", "text_inpaint"},
      {normalize_render_cleanup_mode, "", "white_fill"},
      {normalize_render_cleanup_mode, "inpaint", "white_fill"},
      {normalize_render_cleanup_mode, "WHITE_FILL", "white_fill"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.normalise(c.input), c.expected) << "'" << c.input << "'";
  EXPECT_EQ(default_vision_thinking_level(), "low");
}

TEST(SettingsNormalizers, HexColor) {
  // Exactly six hex digits are needed once the leading "#" signs are gone. Short forms are not
  // expanded: "#000" gives the default white, not black.
  const std::pair<const char*, const char*> cases[] = {
      {"#ABCDEF", "#abcdef"},   {"abcdef", "#abcdef"},   {"##abcdef", "#abcdef"}, {" #123456 ", "#123456"},
      {"#fff", "#ffffff"},      {"#000", "#ffffff"},     {"#12345g", "#ffffff"},  {"", "#ffffff"},
      {"#12345678", "#ffffff"}, {"# 123456", "#ffffff"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(normalize_hex_color(input), expected) << input;
}

TEST(SettingsNormalizers, GeminiBaseUrl) {
  const std::string def(DEFAULT_GEMINI_BASE_URL);
  // Trailing slashes go first, then repeated "/chat/completions" endings, then repeated "/openai"
  // endings, with no second round. So ".../openai/chat/completions/openai" loses just its last
  // part. The default replaces an input that is blank after the slashes go; "/openai" is not blank
  // at that point and ends up empty.
  const std::pair<const char*, std::string> cases[] = {
      {"https://h/v1beta///", "https://h/v1beta"},
      {" https://h/v1beta/openai/ ", "https://h/v1beta"},
      {"https://h/v1beta/openai/chat/completions", "https://h/v1beta"},
      {"https://h/x/chat/completions/chat/completions", "https://h/x"},
      {"https://h/x/openai/openai", "https://h/x"},
      {"https://h/x//openai", "https://h/x/"},  // an uncovered slash stays
      {"https://h/x/openai/chat/completions/openai", "https://h/x/openai/chat/completions"},
      {"", def},
      {" /// ", def},
      {"/openai", ""},
      {"/chat/completions/", ""},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(normalize_gemini_base_url(input), expected) << input;
  EXPECT_EQ(normalize_gemini_base_url(DEFAULT_GEMINI_BASE_URL), def);
}

TEST(SettingsNormalizers, Models) {
  EXPECT_EQ(normalize_gemini_model(" gemini-2.5-pro "), "gemini-2.5-pro");
  EXPECT_EQ(normalize_gemini_model("MiniMax-M3"), DEFAULT_GEMINI_MODEL);
  EXPECT_EQ(normalize_gemini_model("gpt-4o-mini"), DEFAULT_GEMINI_MODEL);
  // The refused names are matched with case, so this lower-case spelling passes as an ordinary
  // model name.
  EXPECT_EQ(normalize_gemini_model("minimax-m3"), "minimax-m3");
  EXPECT_EQ(normalize_gemini_model(" \t"), DEFAULT_GEMINI_MODEL);

  const std::vector<std::string> list{" a ", "a", "", std::string(DEFAULT_GEMINI_MODEL), "b"};
  // Names are trimmed, blanks, repeats and the default model are dropped, and the model in use is
  // added at the end if it is not there yet.
  EXPECT_EQ(normalize_custom_models(list, "c"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(normalize_custom_models(list, "a"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(normalize_custom_models({}, DEFAULT_GEMINI_MODEL), std::vector<std::string>{});
  // Names that differ in case are different models, and a blank current model adds nothing.
  EXPECT_EQ(normalize_custom_models({"A", "a"}, " "), (std::vector<std::string>{"A", "a"}));
}

TEST(SettingsNormalizers, DefaultRecordPassesUnchanged) {
  const AppSettings defaults;
  // Comparing the JSON text covers all written fields at once, so a default that its own
  // normaliser would change is caught here.
  EXPECT_EQ(json::to_compact(normalized_settings(defaults)), json::to_compact(defaults));
}

TEST(SettingsNormalizers, ProviderModelAndOlderKey) {
  AppSettings s;
  s.ai_provider = " Google-Gemini ";
  s.model = " gemini-2.5-pro ";
  s.api_key = "  ";
  // The older key is used, trimmed, when api_key is blank or absent; a non-blank api_key wins over
  // it.
  s.openai_api_key = "  sk-old  ";
  s.output_dir = "x";
  AppSettings n = normalized_settings(s);
  EXPECT_EQ(n.ai_provider, "gemini");
  EXPECT_EQ(n.model, "gemini-2.5-pro");
  EXPECT_EQ(n.custom_builtin_models, std::vector<std::string>{"gemini-2.5-pro"});
  EXPECT_EQ(n.api_key, "sk-old");
  EXPECT_EQ(n.output_dir, std::nullopt);

  s.ai_provider = "openai";
  s.api_key = " kept ";
  n = normalized_settings(s);
  // With another provider the model name is not carried over, even though "gemini-2.5-pro" was
  // accepted above.
  EXPECT_EQ(n.model, DEFAULT_GEMINI_MODEL);
  EXPECT_EQ(n.custom_builtin_models, std::vector<std::string>{});
  EXPECT_EQ(n.api_key, " kept ");  // a non-blank key stays as it is here

  s.api_key = std::nullopt;
  s.openai_api_key = " ";
  EXPECT_EQ(normalized_settings(s).api_key, std::nullopt);
}

TEST(SettingsNormalizers, BaseSystemPrompt) {
  // The two old sentences are replaced wherever they occur in a stored prompt, so the texts here
  // must match the replaced ones character for character.
  const std::string old1 =
      "If source text is unclear, keep the translation conservative, set needs_review to true, lower confidence, "
      "and explain the uncertainty in notes.";
  const std::string new1 = "If source text is unclear, keep the translation conservative and concise.";
  const std::string old2 = "Return machine-parseable JSON only in the schema required by the app.";
  const std::string new2 = "Return machine-parseable output in the exact format requested by the current task.";
  AppSettings s;
  s.base_system_prompt = "  X  ";
  EXPECT_EQ(normalized_settings(s).base_system_prompt, "X");
  s.base_system_prompt = " \n ";
  EXPECT_EQ(normalized_settings(s).base_system_prompt, DEFAULT_BASE_SYSTEM_PROMPT);
  s.base_system_prompt = std::nullopt;
  EXPECT_EQ(normalized_settings(s).base_system_prompt, DEFAULT_BASE_SYSTEM_PROMPT);
  // The first sentence occurs twice to show that each occurrence is replaced; the separators
  // between them stay and just the outer blanks go.
  s.base_system_prompt = " A " + old1 + " " + old1 + "\n" + old2 + " ";
  EXPECT_EQ(normalized_settings(s).base_system_prompt, "A " + new1 + " " + new1 + "\n" + new2);
}

TEST(SettingsNormalizers, LoadTimeRenderRepairs) {
  struct FontCase {
    double min, max, want_min, want_max;
  };
  // A minimum of zero or less becomes 14. A maximum below the resulting minimum becomes 34, or the
  // minimum if that is larger: 20 and 10 give 20 and 34, but 40 and 20 give 40 and 40. There is no
  // upper limit, so 100 and 200 stay.
  const FontCase fonts[] = {
      {0, 0, 14, 34}, {40, 20, 40, 40}, {20, 10, 20, 34}, {-5, 12, 14, 34}, {100, 200, 100, 200}, {14, 14, 14, 14},
  };
  for (const auto& f : fonts) {
    AppSettings s;
    s.render.min_font_size = f.min;
    s.render.max_font_size = f.max;
    const AppSettings n = normalized_settings(s);
    EXPECT_EQ(n.render.min_font_size, f.want_min) << f.min << ".." << f.max;
    EXPECT_EQ(n.render.max_font_size, f.want_max) << f.min << ".." << f.max;
  }
  AppSettings s;
  // Zero and negative factors are replaced by the defaults, not raised to the nearest allowed
  // value.
  s.render.font_scale = 0;
  s.render.line_spacing = -1;
  s.render.text_weight = "";
  s.render.text_outline_width = -3;
  s.render.text_outline_color = "#ABC";
  AppSettings n = normalized_settings(s);
  EXPECT_EQ(n.render.font_scale, 0.86);
  EXPECT_EQ(n.render.line_spacing, 0.92);
  EXPECT_EQ(n.render.text_weight, "bold");
  EXPECT_EQ(n.render.text_outline_width, 0);
  EXPECT_EQ(n.render.text_outline_color, "#ffffff");

  s.render.font_scale = 9;
  s.render.line_spacing = 5;
  s.render.text_weight = " Heavy ";
  s.render.text_outline_width = 55;
  n = normalized_settings(s);
  EXPECT_EQ(n.render.font_scale, 9);
  EXPECT_EQ(n.render.line_spacing, 5);
  // A non-blank weight is not even trimmed here, and the factors 9 and 5 stay too; saving would
  // turn them into "bold" and 2.0. The outline width is the exception, capped at 40 in both
  // places.
  EXPECT_EQ(n.render.text_weight, " Heavy ");
  EXPECT_EQ(n.render.text_outline_width, 40);
}

}  // namespace
}  // namespace pw

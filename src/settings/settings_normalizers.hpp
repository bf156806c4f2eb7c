// The normalisers shared by loading and saving the settings. Each is pure, never fails and
// turns any value into a usable one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "settings/app_settings.hpp"

namespace pw {

// Trimmed; blank, "MiniMax-M3" and "gpt-4o-mini" give `DEFAULT_GEMINI_MODEL`.
std::string normalize_gemini_model(std::string_view model);

// The trimmed list, then the current model, without blanks, the default model and repeats.
std::vector<std::string> normalize_custom_models(const std::vector<std::string>& models, std::string_view current);

// Enumerated values, matched trimmed and lowercased; each gives its fall-back otherwise.
std::string normalize_thinking_level(std::string_view level);          // "off"
std::string normalize_vision_thinking_level(std::string_view level);   // "low"
std::string normalize_text_weight(std::string_view weight);            // "bold"
std::string normalize_text_fit_mode(std::string_view mode);            // "balanced"
std::string normalize_grouping_aggressiveness(std::string_view mode);  // "balanced"
std::string normalize_render_cleanup_mode(std::string_view mode);      // "white_fill"
std::string default_vision_thinking_level();

// "#" and six lowercase hex digits; "#ffffff" for anything else.
std::string normalize_hex_color(std::string_view color);

// Trailing slashes, "/chat/completions" and "/openai" removed; blank gives the default.
std::string normalize_gemini_base_url(std::string_view url);

// A multiple of 0.1 in 0.0 .. 2.0, halves away from zero; not finite gives 0.5.
double normalize_temperature(double value);

// The save-time rules: numbers clamped to the ranges of the settings view's controls, the
// texts normalised as above.
RenderSettings clamped_render_settings(const RenderSettings& input);

// The load-time repair: unusable sizes take the defaults, the vocabularies' texts normalised.
RenderSettings repaired_render_settings(RenderSettings render);

// The load-time migration and repair of a record read from the file.
AppSettings normalized_settings(AppSettings settings);

}  // namespace pw

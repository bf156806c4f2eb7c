/*
 * Turns raw settings values into ones the program accepts, putting a default in place of what it
 * cannot use instead of reporting an error. Small functions treat single values, and larger ones
 * combine them. clamped_render_settings forces the render numbers into fixed ranges, while
 * repaired_render_settings, which normalized_settings applies to a whole record, replaces only
 * zero or negative ones and a maximum below the minimum. In the whole record the models are
 * settled before the custom lists that take them in.
 */
#include "settings/settings_normalizers.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "core/text.hpp"
#include "settings/language_table.hpp"

namespace pw {
namespace {

// The trimmed, lowercased text when it is one of `accepted`, else the fall-back.
std::string enumerated(std::string_view text, std::initializer_list<std::string_view> accepted,
                       std::string_view fallback) {
  const std::string value = to_lower(trim(text));
  if (std::ranges::find(accepted, value) != accepted.end()) return value;
  return std::string(fallback);
}

// The name of the value the text names, or of the fall-back.
template <class E>
std::string normalized_name(std::string_view text, E fallback) {
  return std::string(json::enum_name(named_value(text, fallback)));
}

bool is_retired_model(std::string_view model) { return model == "MiniMax-M3" || model == "gpt-4o-mini"; }

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // Goes on after the inserted text, so a replacement that contains `from` is not replaced again.
  // `from` must not be empty, or the search would match for ever.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

bool is_gemini_provider(std::string_view provider) {
  const std::string value = to_lower(trim(provider));
  return value == "gemini" || value == "google_gemini" || value == "google-gemini";
}

std::string normalized_base_prompt(const std::optional<std::string>& prompt) {
  if (!prompt || is_blank(*prompt)) return std::string(DEFAULT_BASE_SYSTEM_PROMPT);
  std::string text(trim(*prompt));
  replace_all(text,
              "If source text is unclear, keep the translation conservative, set needs_review to true, lower "
              "confidence, and explain the uncertainty in notes.",
              "If source text is unclear, keep the translation conservative and concise.");
  replace_all(text, "Return machine-parseable JSON only in the schema required by the app.",
              "Return machine-parseable output in the exact format requested by the current task.");
  return text;
}

// What loading and saving both do: the vocabularies' texts and the outline.
void normalize_render_choices(RenderSettings& r) {
  r.grouping_aggressiveness = normalized_name(r.grouping_aggressiveness, kFallbackGrouping);
  r.text_fit_mode = normalized_name(r.text_fit_mode, kFallbackFitMode);
  r.render_cleanup_mode = normalized_name(r.render_cleanup_mode, kFallbackCleanupMode);
  r.text_outline_width = std::clamp(r.text_outline_width, 0.0, 40.0);
  r.text_outline_color = hex_color_text(parse_hex_color(r.text_outline_color).value_or(kWhite));
}

}  // namespace

std::string normalize_gemini_model(std::string_view model) {
  const std::string_view trimmed = trim(model);
  if (trimmed.empty() || is_retired_model(trimmed)) return std::string(DEFAULT_GEMINI_MODEL);
  return std::string(trimmed);
}

std::vector<std::string> normalize_custom_models(const std::vector<std::string>& models, std::string_view current) {
  std::vector<std::string> kept;
  // Drops blanks, repeats and the default model, and keeps the order of first appearance: {" a",
  // "a", "c"} with current "b" gives {"a", "c", "b"}.
  const auto keep = [&](std::string_view model) {
    const std::string_view trimmed = trim(model);
    if (trimmed.empty() || trimmed == DEFAULT_GEMINI_MODEL || std::ranges::find(kept, trimmed) != kept.end()) return;
    kept.emplace_back(trimmed);
  };
  for (const auto& model : models) keep(model);
  keep(current);
  return kept;
}

std::string normalize_thinking_level(std::string_view level) {
  return enumerated(level, {"low", "medium", "high"}, "off");
}

std::string normalize_vision_thinking_level(std::string_view level) {
  // The first pass maps unknown text to "off"; the second list has neither "off" nor "low", so
  // both give the default. " HIGH " gives "high".
  return enumerated(normalize_thinking_level(level), {"medium", "high"}, DEFAULT_VISION_THINKING_LEVEL);
}

std::string default_vision_thinking_level() { return std::string(DEFAULT_VISION_THINKING_LEVEL); }

std::string normalize_text_weight(std::string_view weight) { return normalized_name(weight, kFallbackTextWeight); }

std::string normalize_text_fit_mode(std::string_view mode) { return normalized_name(mode, kFallbackFitMode); }

std::string normalize_grouping_aggressiveness(std::string_view mode) {
  return normalized_name(mode, kFallbackGrouping);
}

std::string normalize_render_cleanup_mode(std::string_view mode) { return normalized_name(mode, kFallbackCleanupMode); }

std::string normalize_hex_color(std::string_view color) {
  return hex_color_text(parse_hex_color(color).value_or(kWhite));
}

std::string normalize_gemini_base_url(std::string_view url) {
  std::string_view text = trim(url);
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  if (text.empty()) return std::string(DEFAULT_GEMINI_BASE_URL);
  // The outer path must go first: "base/openai/chat/completions/" has lost its slash, then loses
  // "/chat/completions", then "/openai", leaving "base". In the other order "/openai" would not be
  // at the end yet and would stay.
  for (std::string_view suffix : {std::string_view("/chat/completions"), std::string_view("/openai")}) {
    while (text.ends_with(suffix)) text.remove_suffix(suffix.size());
  }
  return std::string(text);
}

double normalize_temperature(double value) {
  // NaN would pass through the clamp. Infinities also give 0.5, not the nearest limit.
  if (!std::isfinite(value)) return 0.5;
  // Rounds to tenths within 0 to 2: 0.74 becomes 7 tenths, so 0.7, and 3.1 becomes 31, cut to 20,
  // so 2.0.
  return std::clamp(std::round(value * 10.0), 0.0, 20.0) / 10.0;
}

RenderSettings clamped_render_settings(const RenderSettings& input) {
  RenderSettings r = input;
  r.min_font_size = std::clamp(r.min_font_size, 8.0, 72.0);
  // The minimum is settled first because it is the lower bound here; being at most 72, it stays
  // under 96, as clamp requires. Sizes 80 and 10 give 72 and 72.
  r.max_font_size = std::clamp(r.max_font_size, r.min_font_size, 96.0);
  r.font_scale = std::clamp(r.font_scale, 0.5, 2.0);
  r.line_spacing = std::clamp(r.line_spacing, 0.8, 2.0);
  r.text_weight = normalize_text_weight(r.text_weight);
  normalize_render_choices(r);
  return r;
}

// Positive sizes outside the ranges of clamped_render_settings are kept: a maximum of 200 stays
// 200.
RenderSettings repaired_render_settings(RenderSettings r) {
  if (r.min_font_size <= 0) r.min_font_size = kDefaultMinFontSize;
  if (r.max_font_size <= 0) r.max_font_size = kDefaultMaxFontSize;
  // Raises the maximum and leaves the minimum alone, so the pair is in order even when the minimum
  // is above the default maximum.
  if (r.max_font_size < r.min_font_size) r.max_font_size = std::max(r.min_font_size, kDefaultMaxFontSize);
  if (r.font_scale <= 0) r.font_scale = kDefaultFontScale;
  if (r.line_spacing <= 0) r.line_spacing = kDefaultLineSpacing;
  // Only a blank weight is replaced here; other text stays as it is.
  if (is_blank(r.text_weight)) r.text_weight = json::enum_name(kDefaultTextWeight);
  normalize_render_choices(r);
  return r;
}

AppSettings normalized_settings(AppSettings s) {
  // Must be read before the provider is overwritten, as the choice of model below depends on it.
  const bool gemini = is_gemini_provider(s.ai_provider);
  s.ai_provider = "gemini";
  if (!s.api_key || is_blank(*s.api_key)) {
    s.api_key = std::nullopt;
    // The other key field serves only when `api_key` is absent or blank; a usable `api_key` is
    // kept untrimmed.
    if (s.openai_api_key && !is_blank(*s.openai_api_key)) s.api_key = std::string(trim(*s.openai_api_key));
  }
  // A model stored under another provider is dropped whatever its name, while the vision model is
  // normalised without regard to the provider.
  s.model = gemini ? normalize_gemini_model(s.model) : std::string(DEFAULT_GEMINI_MODEL);
  s.vision_model = normalize_gemini_model(s.vision_model);
  s.custom_builtin_models = normalize_custom_models(s.custom_builtin_models, s.model);
  s.custom_vision_models = normalize_custom_models(s.custom_vision_models, s.vision_model);
  s.api_base_url = normalize_gemini_base_url(s.api_base_url);
  s.base_system_prompt = normalized_base_prompt(s.base_system_prompt);
  s.source_language = normalize_source_language(s.source_language);
  s.target_language = normalize_target_language(s.target_language);
  s.output_dir = std::nullopt;
  s.temperature = normalize_temperature(s.temperature);
  s.thinking_level = normalize_thinking_level(s.thinking_level);
  s.vision_temperature = normalize_temperature(s.vision_temperature);
  s.vision_thinking_level = normalize_vision_thinking_level(s.vision_thinking_level);
  s.render = repaired_render_settings(std::move(s.render));
  return s;
}

}  // namespace pw

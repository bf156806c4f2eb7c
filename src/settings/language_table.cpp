/*
 * Maps loose language texts to the display names of the fixed table. Both normalisers reduce the
 * text to its language_key form first; the source one looks that up in an alias list of codes and
 * spellings, the target one compares it with the keys of the display names themselves. Unknown
 * text gives a fixed default, not an error.
 */
#include "settings/language_table.hpp"

#include <algorithm>

#include "core/text.hpp"

namespace pw {
namespace {

struct SourceAlias {
  std::string_view display_name;
  // Entries must already be in language_key form, since they are compared with a finished key:
  // "Ja" or "zh_hant" here would never match.
  std::array<std::string_view, 5> keys;  // unused slots are empty
};

// Language and locale codes, the keys of every display name, and a few other spellings.
constexpr std::array<SourceAlias, 20> kSourceAliases{{
    {"Japanese", {"ja", "ja-jp", "japanese"}},
    {"English", {"en", "en-us", "english"}},
    {"Vietnamese", {"vi", "vi-vn", "vietnamese"}},
    {"Portuguese", {"pt", "pt-br", "portuguese"}},
    {"Spanish", {"es", "es-es", "spanish"}},
    {"French", {"fr", "fr-fr", "french"}},
    {"German", {"de", "de-de", "german"}},
    {"Italian", {"it", "it-it", "italian"}},
    {"Russian", {"ru", "ru-ru", "russian"}},
    {"Indonesian", {"id", "id-id", "indonesian"}},
    {"Thai", {"th", "th-th", "thai"}},
    {"Korean", {"ko", "ko-kr", "korean"}},
    {"Chinese Simplified", {"zh", "zh-hans", "chinese", "simplifiedchinese", "chinesesimplified"}},
    {"Chinese Traditional", {"zh-hant", "traditionalchinese", "chinesetraditional"}},
    {"Polish", {"pl", "pl-pl", "polish"}},
    {"Turkish", {"tr", "tr-tr", "turkish"}},
    {"Arabic", {"ar", "ar-sa", "arabic"}},
    {"Hindi", {"hi", "hi-in", "hindi"}},
    {"Ukrainian", {"uk", "uk-ua", "ukrainian"}},
    {"Filipino / Tagalog", {"fil", "fil-ph", "filipino", "tagalog", "filipinotagalog"}},
}};

bool is_key_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

}  // namespace

std::string language_key(std::string_view text) {
  std::string key = to_lower(trim(text));
  // Other characters vanish without leaving a separator: "ja_JP" gives "jajp", which no alias has,
  // and a name in Japanese script gives an empty key.
  std::erase_if(key, [](char c) { return !is_key_character(c); });
  return key;
}

std::string normalize_source_language(std::string_view text) {
  const std::string key = language_key(text);
  // An empty key has to leave here, because unused alias slots are empty too and the first
  // language would match it.
  if (key.empty() || key == "auto") return "English";
  for (const auto& alias : kSourceAliases) {
    if (std::ranges::find(alias.keys, key) != alias.keys.end()) return std::string(alias.display_name);
  }
  return "English";
}

std::string normalize_target_language(std::string_view text) {
  const std::string key = language_key(text);
  // No display name has the key "chinese" alone. Codes are not known here: "ja" ends in the Thai
  // default, while "japanese" is found.
  if (key == "chinese") return "Chinese Simplified";
  if (!key.empty()) {
    for (const auto& language : kLanguageTable) {
      if (language_key(language.display_name) == key) return std::string(language.display_name);
    }
  }
  return "Thai";
}

std::optional<std::string_view> language_locale_code(std::string_view display_name) {
  for (const auto& language : kLanguageTable) {
    if (language.display_name == display_name) return language.locale_code;
  }
  return std::nullopt;
}

void push_unique_language(std::vector<std::string>& list, std::string_view text) {
  const std::string_view trimmed = trim(text);
  if (trimmed.empty() || std::ranges::find(list, trimmed) != list.end()) return;
  list.emplace_back(trimmed);
}

}  // namespace pw

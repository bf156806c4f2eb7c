// The fixed table of the twenty languages the system knows, and the normalisers that turn a
// user- or file-supplied language text into one of its English display names.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pw {

struct Language {
  std::string_view display_name;  // stored in the settings and sent to the model
  std::string_view locale_code;   // the recognizer locale code passed to `lexiscan`
};

inline constexpr std::array<Language, 20> kLanguageTable{{
    {"Japanese", "ja-JP"},
    {"English", "en-US"},
    {"Vietnamese", "vi-VN"},
    {"Portuguese", "pt-BR"},
    {"Spanish", "es-ES"},
    {"French", "fr-FR"},
    {"German", "de-DE"},
    {"Italian", "it-IT"},
    {"Russian", "ru-RU"},
    {"Indonesian", "id-ID"},
    {"Thai", "th-TH"},
    {"Korean", "ko-KR"},
    {"Chinese Simplified", "zh-Hans"},
    {"Chinese Traditional", "zh-Hant"},
    {"Polish", "pl-PL"},
    {"Turkish", "tr-TR"},
    {"Arabic", "ar-SA"},
    {"Hindi", "hi-IN"},
    {"Ukrainian", "uk-UA"},
    {"Filipino / Tagalog", "fil-PH"},
}};

// The matching form of a language text: trimmed, fully lowercased, then only ASCII letters,
// digits and '-' kept. " JA-jp " gives "ja-jp", "Filipino / Tagalog" gives "filipinotagalog".
std::string language_key(std::string_view text);

// Accepts display names, language and locale codes and a few aliases; "English" otherwise.
std::string normalize_source_language(std::string_view text);

// Accepts display names and "chinese" only; "Thai" otherwise.
std::string normalize_target_language(std::string_view text);

// The recognizer locale code of a display name of the table (exact match).
std::optional<std::string_view> language_locale_code(std::string_view display_name);

// Appends the trimmed text unless it is blank or already in the list (byte for byte).
void push_unique_language(std::vector<std::string>& list, std::string_view text);

}  // namespace pw

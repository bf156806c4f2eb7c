/*
 * Checks how free-form language text is matched to rows of a fixed table, with English as the
 * fallback for a source and Thai for a target. Both normalisers run on the same inputs, since a
 * source may also be given by locale code while a target may not. Further tests walk the table
 * itself, switch ICU's default locale to show that matching ignores it, and cover the helper that
 * adds to a list without repeats.
 */
#include "settings/language_table.hpp"

#include <gtest/gtest.h>
#include <unicode/locid.h>

namespace pw {
namespace {

struct LanguageCase {
  const char* input;
  const char* source;
  const char* target;
};

TEST(LanguageTable, NormalisesSourceAndTarget) {
  // Matching ignores case and outer blanks, including U+3000 and U+00A0. Codes need a hyphen:
  // "JA-jp" finds Japanese as a source, but "ja_JP" falls back to English.
  const LanguageCase cases[] = {
      {"", "English", "Thai"},
      {"   ", "English", "Thai"},
      {"???", "English", "Thai"},
      {"AUTO", "English", "Thai"},
      {" auto ", "English", "Thai"},
      {" JA-jp ", "Japanese", "Thai"},
      {"ja", "Japanese", "Thai"},
      {"Japanese", "Japanese", "Japanese"},
      {"japanese", "Japanese", "Japanese"},
      {"ja_JP", "English", "Thai"},
      {"zh", "Chinese Simplified", "Thai"},
      {"zh-Hans", "Chinese Simplified", "Thai"},
      {"zh-Hant", "Chinese Traditional", "Thai"},
      {"zh-TW", "English", "Thai"},
      {"Traditional Chinese", "Chinese Traditional", "Thai"},
      {"chinese traditional", "Chinese Traditional", "Chinese Traditional"},
      {"CHINESE", "Chinese Simplified", "Chinese Simplified"},
      {"Filipino/Tagalog", "Filipino / Tagalog", "Filipino / Tagalog"},
      {"filipino / tagalog", "Filipino / Tagalog", "Filipino / Tagalog"},
      {"tagalog", "Filipino / Tagalog", "Thai"},
      {"filipino-tagalog", "English", "Thai"},
      {"fil-PH", "Filipino / Tagalog", "Thai"},
      {"Deutsch", "English", "Thai"},
      {"Español", "English", "Thai"},
      {"\u0130D", "Indonesian", "Thai"},  // "İD": full lowercase "i̇d" keys to "id"
      {"\u3000Korean\u00a0", "Korean", "Korean"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(normalize_source_language(c.input), c.source) << "source '" << c.input << "'";
    EXPECT_EQ(normalize_target_language(c.input), c.target) << "target '" << c.input << "'";
  }
}

TEST(LanguageTable, EveryDisplayNameAndLocaleCodeFindsItsRow) {
  for (const auto& language : kLanguageTable) {
    EXPECT_EQ(normalize_source_language(language.display_name), language.display_name);
    EXPECT_EQ(normalize_target_language(language.display_name), language.display_name);
    EXPECT_EQ(normalize_source_language(language.locale_code), language.display_name);
    EXPECT_EQ(language_locale_code(language.display_name), language.locale_code);
  }
  // Unlike the normalisers, this lookup wants the display name in its exact case.
  EXPECT_EQ(language_locale_code("japanese"), std::nullopt);
}

TEST(LanguageTable, KeyIgnoresTheProcessLocale) {
  const icu::Locale previous = icu::Locale::getDefault();
  // ICU calls do nothing when the status passed in already holds a failure, so it must start as
  // U_ZERO_ERROR.
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(icu::Locale("tr", "TR"), status);
  ASSERT_TRUE(U_SUCCESS(status));
  // A Turkish lowercase mapping would turn "I" into a dotless "ı", leaving the key "d".
  EXPECT_EQ(normalize_source_language("ID"), "Indonesian");
  EXPECT_EQ(normalize_source_language("\u0130D"), "Indonesian");
  EXPECT_EQ(normalize_target_language("TURKISH"), "Turkish");
  // The default locale is shared by the whole process, so it is put back for the tests that run
  // after this one.
  icu::Locale::setDefault(previous, status);
}

TEST(LanguageTable, PushUniqueLanguage) {
  std::vector<std::string> list{"ja-JP"};
  push_unique_language(list, " ja-JP ");
  push_unique_language(list, "  ");
  EXPECT_EQ(list, std::vector<std::string>{"ja-JP"});
  // Entries are trimmed before they are compared, but case counts, so this one is new.
  push_unique_language(list, "JA-JP");
  push_unique_language(list, " en-US\n");
  EXPECT_EQ(list, (std::vector<std::string>{"ja-JP", "JA-JP", "en-US"}));
}

}  // namespace
}  // namespace pw

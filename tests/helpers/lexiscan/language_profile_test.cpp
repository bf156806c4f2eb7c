/*
 * Follows a language profile from the user's text to the Tesseract models that get loaded. The
 * text is split into codes, with a default list if none remain; each code is matched to a model,
 * and the models are gathered in order, with vertical ones in a list of their own. Order matters
 * throughout, and one unknown code fails the whole selection.
 */
#include "lexiscan/language_profile.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lexiscan/tesseract_models.hpp"

namespace pw::helpers {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(ParseLanguageProfile, TrimsDropsEmptyPiecesAndRepeats) {
  const struct {
    const char* profile;
    std::vector<std::string> codes;
  } cases[] = {
      {" ja-JP ,en-US,,ja-JP", {"ja-JP", "en-US"}},
      {",th-TH,", {"th-TH"}},
      {"\u3000ko-KR\n,\u00a0en-US\t", {"ko-KR", "en-US"}},  // Unicode white space and line breaks
      {"en-US,EN-US", {"en-US", "EN-US"}},                  // case counts
      {"e\u0301,\u00e9", {"e\u0301"}},                      // canonically equivalent texts are one
      {", , ,\n", {}},
      {"", {}},
  };
  // In the first case the pieces are " ja-JP ", "en-US", "" and "ja-JP": trimming, dropping the
  // empty one and then the repeat leaves two. Of equal codes the first spelling is kept.
  for (const auto& c : cases) EXPECT_EQ(parseLanguageProfile(c.profile), c.codes) << c.profile;
}

TEST(ParseLanguageProfile, EmptyResultFallsBackToTheDefaultList) {
  EXPECT_THAT(languages_or_default(" , ,"), ElementsAre("en-US", "ja-JP"));
  EXPECT_THAT(languages_or_default("fr-FR"), ElementsAre("fr-FR"));
}

TEST(TesseractModels, EveryRecognizerCodeOfTheLanguageTableHasAModel) {
  const std::pair<const char*, const char*> table[] = {
      {"ja-JP", "jpn"}, {"en-US", "eng"}, {"vi-VN", "vie"},       {"pt-BR", "por"},       {"es-ES", "spa"},
      {"fr-FR", "fra"}, {"de-DE", "deu"}, {"it-IT", "ita"},       {"ru-RU", "rus"},       {"id-ID", "ind"},
      {"th-TH", "tha"}, {"ko-KR", "kor"}, {"zh-Hans", "chi_sim"}, {"zh-Hant", "chi_tra"}, {"pl-PL", "pol"},
      {"tr-TR", "tur"}, {"ar-SA", "ara"}, {"hi-IN", "hin"},       {"uk-UA", "ukr"},       {"fil-PH", "fil"},
  };
  for (const auto& [code, model] : table) {
    const auto found = model_for_locale(code);
    ASSERT_TRUE(found) << code;
    EXPECT_EQ(found->name, model) << code;
  }
}

TEST(TesseractModels, MatchesByLanguageSubtagAndKnowsTheVerticalModels) {
  const struct {
    const char* code;
    const char* model;
    const char* vertical;
  } cases[] = {
      {"en-GB", "eng", ""},
      {"EN", "eng", ""},
      {"ja_jp", "jpn", "jpn_vert"},
      {"ko-KR", "kor", "kor_vert"},
      {"zh", "chi_sim", "chi_sim_vert"},
      {"zh-CN", "chi_sim", "chi_sim_vert"},
      {"zh-TW", "chi_tra", "chi_tra_vert"},
      {"zh-Hant-HK", "chi_tra", "chi_tra_vert"},
      {"tl", "fil", ""},
  };
  for (const auto& c : cases) {
    const auto found = model_for_locale(c.code);
    ASSERT_TRUE(found) << c.code;
    EXPECT_EQ(found->name, c.model) << c.code;
    EXPECT_EQ(found->vertical_name, c.vertical) << c.code;
  }
  EXPECT_FALSE(model_for_locale("xx-YY"));
  EXPECT_FALSE(model_for_locale(""));
}

TEST(TesseractModels, SelectionKeepsTheListOrderWithoutRepeats) {
  // en-US and en-GB both lead to "eng", which is listed once, at its first place. It has no
  // vertical model, so the second list is shorter and the two cannot be paired by index.
  const auto selection = select_models({"ja-JP", "en-US", "en-GB", "zh-Hant"});
  ASSERT_TRUE(selection);
  EXPECT_THAT(selection->models, ElementsAre("jpn", "eng", "chi_tra"));
  EXPECT_THAT(selection->vertical_models, ElementsAre("jpn_vert", "chi_tra_vert"));
  EXPECT_EQ(join_models(selection->models), "jpn+eng+chi_tra");

  const auto latin = select_models({"en-US"});
  ASSERT_TRUE(latin);
  EXPECT_THAT(latin->vertical_models, IsEmpty());

  EXPECT_EQ(select_models({"en-US", "Klingon"}).error(), "Unsupported recognition language: Klingon");
}

TEST(TesseractModels, PackageNames) {
  EXPECT_EQ(package_of_model("jpn"), "tesseract-ocr-jpn");
  // Debian package names cannot hold underscores, so each one becomes a hyphen.
  EXPECT_EQ(package_of_model("chi_sim_vert"), "tesseract-ocr-chi-sim-vert");
}

}  // namespace
}  // namespace pw::helpers

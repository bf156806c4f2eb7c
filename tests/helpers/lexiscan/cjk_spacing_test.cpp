#include "lexiscan/cjk_spacing.hpp"

#include <gtest/gtest.h>

namespace pw::helpers {
namespace {

TEST(RemoveCjkWordSpaces, JoinsChineseAndJapaneseWordsOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"どこ へ 行く の", "どこへ行くの"},
      {"明日 の 朝 に ！ ok", "明日の朝に！ ok"},
      {"カタカナ  ー 漢字", "カタカナー漢字"},
      {"THE 町 is here", "THE 町 is here"},  // spaces next to Latin stay
      {"안녕 하세요", "안녕 하세요"},        // Korean is written with spaces
      {"我们 走 吧", "我们走吧"},
      {"", ""},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(remove_cjk_word_spaces(text), expected) << text;
}

TEST(FullWidthMarks, MarksAfterChineseOrJapaneseOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"桥断了 !", "桥断了 ！"},  // the space then goes with remove_cjk_word_spaces
      {"町中の人達に!!", "町中の人達に！！"},
      {"谁? 停!?", "谁？ 停！？"},
      {"Stop! 停", "Stop! 停"},          // after Latin they stay
      {"빨리 도망쳐!", "빨리 도망쳐!"},  // Korean is set with ASCII marks
      {"!", "!"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(full_width_marks(text), expected) << text;
}

}  // namespace
}  // namespace pw::helpers

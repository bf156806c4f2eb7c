/*
 * Checks the two texts sent to the translation model and the grouping of neighbouring boxes that
 * feeds the group list in the user text. The whole prompt pair is compared with stored files,
 * while smaller tests look at single sections and at the grouping rule by itself. Groups are lists
 * of positions in the block list and need at least two blocks.
 */
#include "ai/translation_prompt.hpp"

#include <gtest/gtest.h>

#include "core/text.hpp"
#include "records/box_groups.hpp"
#include "support/ai_config.hpp"
#include "support/fixture_text.hpp"

namespace pw {
namespace {

using testing::fixture_text;
using testing::gemini_test_config;

OcrBlock block(std::string id, std::string text, BBox box) {
  return OcrBlock{.id = std::move(id), .text = std::move(text), .confidence = 0.9, .bbox = box};
}

TEST(TranslationPrompt, WholePromptPairWithFallbacks) {
  AiConfig config = gemini_test_config("x");
  config.system_prompt = "Base prompt. ";
  config.source_language = "Japanese";
  config.custom_system_prompt = " \n ";
  // The blocks mix the awkward inputs: a padded id, line breaks inside a text, a blank text and a
  // carriage return within a word. By their boxes b001 and b003 belong together across the blank
  // b002, while b004 lies far below.
  const std::vector<OcrBlock> blocks{
      block(" b001 ", " Hello\nthere ", {100, 100, 80, 20}),
      block("b002", "\t\n", {0, 0, 10, 10}),
      block("b003", "fri\rend ", {105, 125, 70, 20}),
      block("b004", "far away", {100, 900, 80, 20}),
  };
  const TranslationPrompt prompt = translation_prompt_parts(config, "Thai", blocks);

  EXPECT_EQ(prompt.system, fixture_text("prompts/translation_system.txt"));
  EXPECT_EQ(prompt.user, fixture_text("prompts/translation_user.txt"));
}

TEST(TranslationPrompt, GuardrailIsFixed) {
  // Counted in code points, not bytes. An edit that changes the length of the guardrail must
  // change this number too.
  EXPECT_EQ(code_point_count(PROGRAM_GUARDRAIL), 467u);
  EXPECT_TRUE(PROGRAM_GUARDRAIL.starts_with("Program guardrail (always applied):\n- First understand"));
  EXPECT_FALSE(PROGRAM_GUARDRAIL.ends_with("\n"));
}

TEST(TranslationPrompt, ExtraPromptNoteAndTask) {
  AiConfig config = gemini_test_config("x");
  config.custom_system_prompt = "  Keep honorifics.\n";
  config.ocr_text_note = " Vertical text. ";
  const std::vector<OcrBlock> blocks{block("b001", "Hi", {0, 0, 10, 10})};

  const TranslationPrompt given = translation_prompt_parts(config, "German", blocks, "Translate only b001.");
  // The extra prompt is trimmed before it goes between its heading and the pipeline guardrail.
  EXPECT_NE(given.system.find("\n\nExtra user prompt:\nKeep honorifics.\n\nPipeline guardrail:"), std::string::npos);
  EXPECT_NE(given.user.find("\nOCR text note: Vertical text.\n"), std::string::npos);
  EXPECT_NE(given.user.find("broken OCR.\nTranslate only b001.\nLines:\nb001: Hi"), std::string::npos);

  // An empty task is not the same as none: it leaves an empty line here, while omitting the
  // argument gives the default sentence checked in the next test.
  const TranslationPrompt empty_task = translation_prompt_parts(config, "German", blocks, "");
  EXPECT_NE(empty_task.user.find("broken OCR.\n\nLines:\n"), std::string::npos);
}

TEST(TranslationPrompt, NoBlocksEndsWithLines) {
  const TranslationPrompt prompt = translation_prompt_parts(gemini_test_config("x"), "Thai", {});
  EXPECT_TRUE(prompt.user.ends_with("Translate every input block id.\nLines:\n")) << prompt.user;
}

// The expected groups hold indexes into the boxes. Blocks that stay alone are not listed, so an
// empty list means nothing was joined.
struct GroupCase {
  const char* name;
  std::vector<BBox> boxes;
  std::vector<std::vector<std::size_t>> groups;
};

std::vector<OcrBlock> blocks_of(const std::vector<BBox>& boxes) {
  std::vector<OcrBlock> blocks;
  for (std::size_t i = 0; i < boxes.size(); ++i) blocks.push_back(block("b" + std::to_string(i + 1), "t", boxes[i]));
  return blocks;
}

TEST(BoxGroups, GroupingRule) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<BBox> thirteen;
  // Boxes 20 high placed every 22 leave gaps of 2, close enough that only the size limit can split
  // them.
  for (int i = 0; i < 13; ++i) thirteen.push_back({0, i * 22.0, 100, 20});
  // In the first case the upper box ends at 120 and the next starts at 125, a gap of 5. The
  // thirteenth box is left alone and therefore missing from the result. A box of zero width, or
  // with a y that is no number, joins nothing and also ends the open group: boxes 0 and 2 of the
  // NaN case are 24 apart, within the balanced limit of 36, yet stay separate.
  const GroupCase cases[] = {
      {"stacked lines of one bubble", {{100, 100, 80, 20}, {105, 125, 70, 20}}, {{0, 1}}},
      {"fragments side by side", {{0, 0, 50, 20}, {60, 2, 50, 20}}, {{0, 1}}},
      {"too far apart vertically", {{0, 0, 100, 20}, {0, 100, 100, 20}}, {}},
      {"far apart on both axes", {{0, 0, 50, 20}, {300, 30, 50, 20}}, {}},
      {"at most twelve", thirteen, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}},
      {"zero width breaks",
       {{0, 0, 100, 20}, {0, 22, 100, 20}, {0, 44, 0, 20}, {0, 66, 100, 20}, {0, 88, 100, 20}},
       {{0, 1}, {3, 4}}},
      {"non-finite y breaks", {{0, 0, 100, 20}, {0, nan, 100, 20}, {0, 44, 100, 20}}, {}},
      {"horizontal overlap", {{0, 0, 400, 20}, {350, 30, 40, 20}}, {{0, 1}}},
  };
  for (const auto& c : cases) EXPECT_EQ(group_boxes(blocks_of(c.boxes)), c.groups) << c.name;
}

TEST(BoxGroups, BlankBlocksNeitherJoinNorBreak) {
  // Counted like the others, the far-off middle box would separate its neighbours. Blank text
  // makes it skipped, and the result keeps the original positions 0 and 2.
  auto blocks = blocks_of({{0, 0, 100, 20}, {5000, 5000, 1, 1}, {0, 22, 100, 20}});
  blocks[1].text = " \n";
  EXPECT_EQ(group_boxes(blocks), (std::vector<std::vector<std::size_t>>{{0, 2}}));
}

TEST(BoxGroups, ThirteenthBlockOpensAGroupThatNeedsAPartner) {
  std::vector<BBox> boxes;
  // One box more than in the table above: the thirteenth now has a partner, so 12 and 13 form a
  // second group.
  for (int i = 0; i < 14; ++i) boxes.push_back({0, i * 22.0, 100, 20});
  EXPECT_EQ(group_boxes(blocks_of(boxes)),
            (std::vector<std::vector<std::size_t>>{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {12, 13}}));
}

TEST(BoxGroups, StrengthScalesTheDistanceLimits) {
  // Vertical gap 30: within the balanced limit 36, beyond the conservative 21.6.
  const auto near = blocks_of({{0, 0, 100, 20}, {0, 50, 100, 20}});
  // Vertical gap 45: beyond 36, within the aggressive 54.
  const auto far = blocks_of({{0, 0, 100, 20}, {0, 65, 100, 20}});
  // Conservative is 0.6 and Aggressive 1.5 times the balanced limit, so each pair of blocks is
  // tried on both sides of one threshold.
  EXPECT_EQ(group_boxes(near, GroupingStrength::Conservative).size(), 0u);
  EXPECT_EQ(group_boxes(near, GroupingStrength::Balanced).size(), 1u);
  EXPECT_EQ(group_boxes(far, GroupingStrength::Balanced).size(), 0u);
  EXPECT_EQ(group_boxes(far, GroupingStrength::Aggressive).size(), 1u);
}

TEST(TranslationPrompt, GroupLinesUseTrimmedIds) {
  // The gap from 42 to 500 splits the four boxes into two groups. Group numbers start at 1 and are
  // padded to three digits.
  std::vector<OcrBlock> blocks = blocks_of({{0, 0, 100, 20}, {0, 22, 100, 20}, {0, 500, 100, 20}, {0, 522, 100, 20}});
  blocks[0].id = " b001 ";
  EXPECT_EQ(prompt_group_section(blocks), "Groups:\ng001: b001 b2\ng002: b3 b4\n\n");
  EXPECT_EQ(prompt_group_section({}), "");
}

}  // namespace
}  // namespace pw

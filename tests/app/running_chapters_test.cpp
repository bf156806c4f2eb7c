/*
 * Checks that a chapter can be claimed by one holder at a time, and that destroying the claim
 * frees it.
 */
#include "app/running_chapters.hpp"

#include <optional>

#include <gtest/gtest.h>

namespace pw {
namespace {

TEST(RunningChapters, ASecondClaimOnARunningChapterIsRefusedUntilTheFirstGoes) {
  RunningChapters running;
  std::optional<RunningChapters::Claim> first(running.claim("ch").value());
  EXPECT_EQ(running.claim("ch").error(), "Chapter 'ch' is already being processed. Wait until that finishes.");
  EXPECT_TRUE(running.claim("other")) << "other chapters run alongside";

  std::optional<RunningChapters::Claim> moved(std::move(*first));
  // Destroys the emptied claim; moved still holds the chapter, so the next claim must fail.
  first.reset();
  EXPECT_FALSE(running.claim("ch")) << "a moved-from claim releases nothing";
  moved.reset();
  EXPECT_TRUE(running.claim("ch"));
}

}  // namespace
}  // namespace pw

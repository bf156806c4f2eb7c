/*
 * Covers how values from an environment file are parsed, looked up and found on disk. The first
 * three tests pass text, maps or paths straight in, while the fixture tests write real files under
 * a temporary root and go through load_env. That function takes the candidate paths in order and
 * stops at the first one that exists, so env_value gets one file's values or none. The process
 * environment then fills in for a name the file does not mention.
 */
#include "settings/env_file.hpp"

#include <gtest/gtest.h>

#include "core/files.hpp"
#include "support/temp_dir.hpp"

namespace pw {
namespace {

using EnvFile = testing::TempDirTest;

// The whole map is compared, so the comment, the blank line and the line without an equals sign
// are tested by leaving no entry.
TEST(EnvFileLines, ParsesOnlyWhatItShould) {
  const auto values = parse_env_text(
      "# comment\n"
      "   \n"
      "NO_EQUALS_SIGN\n"
      "KEY = a=b\r\n"
      "QUOTED=\"\"quoted\"\"\n"
      "SINGLE='kept'\n"
      "NOTE=value # note\n"
      "export GEMINI_API_KEY=x\n"
      "SPACED=\"  inner  \"\n"
      "=empty key\n"
      "TWICE=first\n"
      "TWICE=second\n"
      "\xe3\x80\x80WIDE\xe3\x80\x80=\xe3\x80\x80v\n"
      "LAST=no line feed");
  // A line splits at its first "=", so "a=b" stays whole. Spaces around the value go before the
  // double quotes do, which is why SPACED keeps its inner blanks.
  const EnvFileValues expected{
      {"KEY", "a=b"},
      {"QUOTED", "quoted"},
      {"SINGLE", "'kept'"},
      {"NOTE", "value # note"},
      {"export GEMINI_API_KEY", "x"},
      {"SPACED", "  inner  "},
      {"", "empty key"},
      {"TWICE", "second"},
      {"WIDE", "v"},
      {"LAST", "no line feed"},
  };
  EXPECT_EQ(values, expected);
}

TEST(EnvFileLookup, FileWinsOverTheProcessEvenWhenBlank) {
  const Environment process{{"GEMINI_API_KEY", " from-process "},
                            {"OTHER", "  "},
                            {"BAD", "\xff"},
                            {"AI_API_BASE_URL", "https://ai"},
                            {"GEMINI_API_BASE_URL", "https://gemini"}};
  EXPECT_EQ(env_value({}, process, "GEMINI_API_KEY"), "from-process");
  // A blank entry in the file still hides the process value; falling through would give
  // "from-process".
  EXPECT_EQ(env_value({{"GEMINI_API_KEY", ""}}, process, "GEMINI_API_KEY"), std::nullopt);
  EXPECT_EQ(env_value({{"GEMINI_API_KEY", "  inner  "}}, process, "GEMINI_API_KEY"), "inner");
  EXPECT_EQ(env_value({}, process, "OTHER"), std::nullopt);
  // The byte 0xff is never valid UTF-8, and such a value counts as unset.
  EXPECT_EQ(env_value({}, process, "BAD"), std::nullopt);
  EXPECT_EQ(env_value({}, process, "UNSET"), std::nullopt);

  EXPECT_EQ(env_value_for_provider({}, process, "API_BASE_URL"), "https://gemini");
  EXPECT_EQ(env_value_for_provider({{"GEMINI_API_BASE_URL", " "}}, process, "API_BASE_URL"), "https://ai");
  EXPECT_EQ(env_value_for_provider({}, {}, "API_BASE_URL"), std::nullopt);
}

TEST(EnvFileSearch, CandidateOrder) {
  AppDirs dirs;
  // Ten levels deep, so the limit shows: /w1/w2 and /w1 get no candidate.
  dirs.working_dir = "/w1/w2/w3/w4/w5/w6/w7/w8/w9/w10";
  // Both later walks start from this one field, and their repeated paths are kept.
  dirs.resource_dir = "/opt/pw/bin/";
  dirs.app_data_dir = "/data/app.panelwright";
  std::vector<std::string> got;
  for (const auto& p : env_file_candidates(dirs)) got.push_back(p.string());
  const std::vector<std::string> expected{
      // the working folder and 7 ancestors
      "/w1/w2/w3/w4/w5/w6/w7/w8/w9/w10/.env", "/w1/w2/w3/w4/w5/w6/w7/w8/w9/.env", "/w1/w2/w3/w4/w5/w6/w7/w8/.env",
      "/w1/w2/w3/w4/w5/w6/w7/.env", "/w1/w2/w3/w4/w5/w6/.env", "/w1/w2/w3/w4/w5/.env", "/w1/w2/w3/w4/.env",
      "/w1/w2/w3/.env",
      // the executable's folder up to the root
      "/opt/pw/bin/.env", "/opt/pw/.env", "/opt/.env", "/.env", "/data/app.panelwright/.env",
      // the resource folder up to the root
      "/opt/pw/bin/.env", "/opt/pw/.env", "/opt/.env", "/.env"};
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(env_file_candidates(AppDirs{}).empty());
}

TEST_F(EnvFile, OnlyTheNearestFileIsRead) {
  const fs::path work = root / "project" / "sub";
  ASSERT_TRUE(create_dirs(work));
  ASSERT_TRUE(write_file(root / "project" / ".env", "GEMINI_API_KEY=outer\n"));
  ASSERT_TRUE(write_file(work / ".env", "OTHER=1\n"));
  AppDirs dirs;
  dirs.working_dir = work;
  EXPECT_EQ(load_env(dirs), (EnvFileValues{{"OTHER", "1"}}));
  fs::remove(work / ".env");
  EXPECT_EQ(load_env(dirs), (EnvFileValues{{"GEMINI_API_KEY", "outer"}}));
}

TEST_F(EnvFile, AnUnreadableFirstCandidateStopsTheSearch) {
  const fs::path work = root / "work";
  ASSERT_TRUE(create_dirs(work / ".env"));  // a folder counts as found
  ASSERT_TRUE(write_file(root / ".env", "GEMINI_API_KEY=outer\n"));
  AppDirs dirs;
  dirs.working_dir = work;
  const auto values = load_env(dirs);
  EXPECT_TRUE(values.empty());
  EXPECT_EQ(env_value(values, {{"GEMINI_API_KEY", "process"}}, "GEMINI_API_KEY"), "process");

  fs::remove(work / ".env");
  // Invalid UTF-8 in one value empties the whole result, and the outer file is still not tried.
  ASSERT_TRUE(write_file(work / ".env", "GEMINI_API_KEY=\xff\n"));
  EXPECT_TRUE(load_env(dirs).empty());
}

TEST_F(EnvFile, LaterStartFoldersAreSearched) {
  AppDirs dirs;
  dirs.app_data_dir = root / "data";
  ASSERT_TRUE(create_dirs(dirs.app_data_dir));
  ASSERT_TRUE(write_file(dirs.app_data_dir / ".env", "GEMINI_API_KEY=\"data\"\n"));
  EXPECT_EQ(load_env(dirs), (EnvFileValues{{"GEMINI_API_KEY", "data"}}));
}

}  // namespace
}  // namespace pw

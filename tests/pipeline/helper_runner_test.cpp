/*
 * Checks how the external helper programs are found, started, time-limited and judged, with small
 * shell scripts standing in for them. A test writes a script into one of the directories named by
 * the context, and its body decides the exit status, the output or a hang. run_helper returns the
 * raw exit code and both streams, while run_helper_program turns the outcome into a Status with a
 * readable message. run_ocr and run_renderer sit above these and build argument lists from the
 * settings, which recording scripts save for comparison.
 */
#include "pipeline/helper_runner.hpp"

#include <gtest/gtest.h>

#include "core/files.hpp"
#include "settings/app_settings.hpp"
#include "settings/memory_credential_store.hpp"
#include "support/temp_dir.hpp"

namespace pw {
namespace {

namespace fs = std::filesystem;

class HelperRunnerTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    // The base class is set up first, since the paths below are built from its root.
    TempDirTest::SetUp();
    context.dirs.app_data_dir = root / "app";
    context.dirs.working_dir = root / "work";
    context.dirs.resource_dir = root / "resources";
    context.credentials = credentials;
  }

  // An executable shell script at `folder`/scripts/bin/`name`.
  fs::path script(const fs::path& folder, std::string_view name, std::string_view body) {
    // The same name always lands on the same path, so a later call replaces the earlier script;
    // tests use this to change a helper's behaviour between runs.
    const fs::path path = folder / "scripts" / "bin" / name;
    EXPECT_TRUE(create_dirs(path.parent_path()));
    EXPECT_TRUE(write_file(path, "#!/bin/sh\n" + std::string(body) + "\n"));
    // A freshly written file has no execute permission, and without it the helper could not be
    // started.
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }
  // A helper that writes each argument, then a NUL, to `<helper>.args`.
  fs::path recording_script(std::string_view name) {
    const fs::path path = context.dirs.resource_dir / "scripts" / "bin" / name;
    // NUL is the separator because an argument can hold spaces, line breaks or nothing at all, but
    // never a NUL. The redirection truncates the file, so it holds the arguments of the latest run
    // only.
    return script(context.dirs.resource_dir, name,
                  "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + path.string() + ".args'");
  }
  // Gives an empty list when the helper never ran and left no file.
  std::vector<std::string> recorded_args(const fs::path& helper) {
    std::vector<std::string> args;
    const std::string bytes = read_file_bytes(helper.string() + ".args").value_or("");
    // Each argument ends with a NUL, so two in a row mean an empty argument: "a", NUL, NUL reads
    // back as "a" and "".
    for (std::size_t start = 0, end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1) {
      args.push_back(bytes.substr(start, end - start));
    }
    return args;
  }
  // Turns an unexpected success into text, so a comparison with an error message fails readably.
  std::string error_of(const Status& status) { return status ? "<ok>" : status.error(); }

  std::shared_ptr<MemoryCredentialStore> credentials = std::make_shared<MemoryCredentialStore>();
  AppContext context;
};

TEST_F(HelperRunnerTest, FindsTheNamedFolderOrTheProgramsOwnThenTheInstalledOne) {
  const fs::path up = context.dirs.resource_dir / "_up_" / "scripts" / "bin" / "lexiscan";
  EXPECT_EQ(helper_path(context, "lexiscan").value(), up) << "the last place is the answer even when missing";

  script(context.dirs.resource_dir / "_up_", "lexiscan", "exit 0");
  // The program is now in two places; the installed copy must still win until automation is
  // switched on.
  const fs::path in_working = script(context.dirs.working_dir, "lexiscan", "exit 0");
  EXPECT_EQ(helper_path(context, "lexiscan").value(), up) << "a working folder someone else controls is not searched";

  const fs::path in_resources = script(context.dirs.resource_dir, "lexiscan", "exit 0");
  EXPECT_EQ(helper_path(context, "lexiscan").value(), in_resources);

  // Set in the context's own map, so the process environment stays untouched.
  context.environment["PANELWRIGHT_AUTOMATION"] = "1";
  EXPECT_EQ(helper_path(context, "lexiscan").value(), in_working) << "automation's stand-ins come first";

  // Nothing is created in this folder, and no scripts/bin is added below it: once named it is the
  // answer, ahead of automation's working folder.
  context.helper_dir = root / "helpers";
  EXPECT_EQ(helper_path(context, "lexiscan").value(), root / "helpers" / "lexiscan") << "a named folder is the answer";
}

TEST_F(HelperRunnerTest, OutcomeRule) {
  struct Case {
    const char* what;
    const char* body;
    const char* expected;  // nullptr: success
  };
  // Standard error wins over any generated message, even after a signal, but counts for nothing
  // when the exit status is 0. Octal \377 is byte 0xFF, which is not valid UTF-8 and comes back as
  // U+FFFD. "kill -9 $$" makes the script kill itself.
  const Case cases[] = {
      {"exit 0 with a message succeeds", "echo chatter; echo warning >&2; exit 0", nullptr},
      {"exit 1 gives standard error, trimmed", "echo out; printf '  Could not open image: /x.png\\n' >&2; exit 1",
       "Could not open image: /x.png"},
      {"exit 2 without standard error names the helper and its status", "exit 2",
       "OCR helper failed with exit status 2"},
      {"invalid UTF-8 is replaced", "printf 'bad \\377 byte\\n' >&2; exit 3", "bad \xEF\xBF\xBD byte"},
      {"a signal without standard error is named", "kill -9 $$", "OCR helper was killed by signal 9"},
      {"a signal keeps what the program wrote", "echo 'out of memory' >&2; kill -9 $$", "out of memory"},
  };
  for (const auto& c : cases) {
    script(context.dirs.resource_dir, "lexiscan", c.body);
    const Status status = run_helper_program(context, kOcrHelper, {});
    if (c.expected == nullptr) EXPECT_TRUE(status) << c.what << ": " << error_of(status);
    else EXPECT_EQ(error_of(status), c.expected) << c.what;
  }
}

TEST_F(HelperRunnerTest, AnUnfinishedRunLeavesNoTemporaryOutputAndIsStoppedAtItsTimeLimit) {
  const fs::path output = root / "out" / "page_001.json";
  ASSERT_TRUE(create_dirs(output.parent_path()));
  // Has the same shape as the helper's temporary name but with 1 where the helper puts its process
  // id, so clean-up must match the id and not just the ending.
  const fs::path other_writer = output.string() + ".1.0.tmp";
  ASSERT_TRUE(write_file(other_writer, "another process's"));
  // Half an output in the atomic writer's temporary name, then the helper dies or hangs.
  const std::string half_written = "printf '{\"blo' > \"$2.$$.0.tmp\"; ";
  script(context.dirs.resource_dir, "lexiscan", half_written + "kill -9 $$");
  EXPECT_EQ(error_of(run_ocr(context, AppSettings{}, "/page.png", output)), "OCR helper was killed by signal 9");

  // Set only now, so the first run above ends by its signal and not by the limit.
  context.helper_time_limit = std::chrono::milliseconds(300);
  script(context.dirs.resource_dir, "lexiscan", half_written + "sleep 30");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(error_of(run_ocr(context, AppSettings{}, "/page.png", output)),
            "OCR helper took longer than its time limit and was stopped");
  // The script would sleep for 30 seconds, so finishing within 20 proves it was stopped and not
  // waited for; the wide gap above 300 ms allows for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));

  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(output.parent_path())) left.push_back(entry.path());
  EXPECT_EQ(left, std::vector<fs::path>{other_writer}) << "only the failed helper's own temporary files go";
}

TEST_F(HelperRunnerTest, AMissingProgramGetsTheCallersPrefix) {
  const std::string missing = (context.dirs.resource_dir / "_up_" / "scripts" / "bin").string();
  // No script has been written yet, so the search ends at a path that does not exist and the start
  // itself fails. The system's reason must follow the prefix.
  const std::string ocr_error = error_of(run_helper_program(context, kOcrHelper, {}));
  EXPECT_TRUE(ocr_error.starts_with("Could not run OCR helper: ")) << ocr_error;
  EXPECT_NE(ocr_error.find("No such file or directory"), std::string::npos) << ocr_error;
  EXPECT_TRUE(error_of(run_helper_program(context, kRenderHelper, {})).starts_with("Could not run render helper: "));
  EXPECT_TRUE(
      error_of(run_helper_program(context, kCropHelper, {})).starts_with("Could not run Vision Fix crop helper: "));

  script(context.dirs.resource_dir, "inkpress", "exit 0");
  // Removes the execute permission that script() gave. The file is now found but cannot be
  // started, which must give the same prefix as a missing one.
  fs::permissions(context.dirs.resource_dir / "scripts" / "bin" / "inkpress", fs::perms::owner_read);
  EXPECT_TRUE(error_of(run_helper_program(context, kRenderHelper, {})).starts_with("Could not run render helper: "));
}

TEST_F(HelperRunnerTest, ReadsLargeOutputOnBothStreamsWithoutStalling) {
  // 4 MiB on each stream at once: a runner that drains one pipe at a time would block.
  script(context.dirs.resource_dir, "lexiscan",
         "head -c 4194304 /dev/zero >&2 & head -c 4194304 /dev/zero; wait; exit 1");
  // An exit status of 1 is still a successful Result at this level; only run_helper_program treats
  // it as an error.
  auto run = run_helper(context, "lexiscan", {});
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->exit_code, 1);
  // 4u << 20 is 4,194,304, the byte count given to head, so nothing was cut off.
  EXPECT_EQ(run->stdout_bytes.size(), 4u << 20);
  EXPECT_EQ(run->stderr_bytes.size(), 4u << 20);
}

TEST_F(HelperRunnerTest, PassesArgumentsByteForByte) {
  const fs::path helper = recording_script("snipframe");
  // An empty argument must not vanish, bytes that are not UTF-8 must not be replaced, and
  // "$HOME;`x`" would change if a shell were to read it.
  const std::vector<std::string> args{"a path/with spaces.png", "", "caf\xE9 \xFF.png", "$HOME;`x`", "-"};
  ASSERT_TRUE(run_helper_program(context, kCropHelper, args));
  EXPECT_EQ(recorded_args(helper), args);
}

TEST(OcrLanguageProfileTest, SourceLanguageComesFirstThenEnglishAndJapanese) {
  // The source language leads, and English and Japanese follow unless already named, so Japanese
  // gives just two tags. A language tag is accepted too, in any case and with outer spaces.
  // "auto", an empty setting and an unknown name all fall back to English, then Japanese.
  const std::pair<const char*, const char*> cases[] = {
      {"English", "en-US,ja-JP"},       {"Japanese", "ja-JP,en-US"},
      {"Korean", "ko-KR,en-US,ja-JP"},  {"Chinese Traditional", "zh-Hant,en-US,ja-JP"},
      {"auto", "en-US,ja-JP"},          {"", "en-US,ja-JP"},
      {" ko-kr ", "ko-KR,en-US,ja-JP"}, {"Klingon", "en-US,ja-JP"},
  };
  for (const auto& [setting, profile] : cases) EXPECT_EQ(ocr_language_profile_arg(setting), profile) << setting;
}

TEST_F(HelperRunnerTest, RecognitionAndRenderCommandLinesComeFromTheSettings) {
  const fs::path lexiscan = recording_script("lexiscan");
  const fs::path inkpress = recording_script("inkpress");
  const RenderPaths paths{.source_image = "/src.png",
                          .ocr_json = "/ocr.json",
                          .translation_json = "/tr.json",
                          .output_image = "/out.png",
                          .overlay_image = "/out.bbox.png"};
  // Left at its defaults for the first two runs, so the expected lists below also fix the default
  // render values and their positions.
  AppSettings settings;
  // run_ocr takes no mode and passes "default" in the third place, where run_ocr_with_mode below
  // puts its own.
  ASSERT_TRUE(run_ocr(context, settings, "/pages/page 1.png", "/out/page_001.json"));
  EXPECT_EQ(recorded_args(lexiscan),
            (std::vector<std::string>{"/pages/page 1.png", "/out/page_001.json", "default", "en-US,ja-JP"}));

  ASSERT_TRUE(run_renderer(context, settings, paths));
  EXPECT_EQ(
      recorded_args(inkpress),
      (std::vector<std::string>{"/src.png", "/ocr.json", "/tr.json", "/out.png", "14", "34", "0.86", "0.92", "bold",
                                "true", "balanced", "/out.bbox.png", "balanced", "text_inpaint", "20", "#ffffff"}));

  settings.source_language = "Korean";
  // The overlay path in paths stays set; this switch alone has to turn that argument into an empty
  // string.
  settings.render.debug_bbox_overlay = false;
  settings.render.group_text_blocks = false;
  // Fractions are kept, while the default 14 above is written without a decimal point.
  settings.render.min_font_size = 9.5;
  settings.render.text_outline_width = 0;
  settings.render.text_weight = "semibold";
  ASSERT_TRUE(run_ocr_with_mode(context, settings, "/a.png", "/b.json", "tile_2x3_up5"));
  EXPECT_EQ(recorded_args(lexiscan),
            (std::vector<std::string>{"/a.png", "/b.json", "tile_2x3_up5", "ko-KR,en-US,ja-JP"}));
  ASSERT_TRUE(run_renderer(context, settings, paths));
  const auto args = recorded_args(inkpress);
  // Stops here if the count is off, since the lines below index up to 14. The arguments are told
  // apart by position, so leaving out the empty one would shift those after it.
  ASSERT_EQ(args.size(), 16u) << "the empty overlay argument is still passed";
  EXPECT_EQ(args[4], "9.5");
  EXPECT_EQ(args[8], "semibold");
  EXPECT_EQ(args[9], "false");
  EXPECT_EQ(args[11], "");
  EXPECT_EQ(args[14], "0");
}

}  // namespace
}  // namespace pw

/*
 * Checks reading and writing of settings.json together with the credential store that holds the
 * API key. A read fills absent members with defaults, takes the key from the store, and moves a
 * key still found in the file into the store before blanking it there. A broken file fails the
 * read and is left untouched, whereas an unreachable store does not fail it. Writes replace the
 * file as a whole, so a reader on another thread sees either the old or the new text.
 */
#include "settings/app_settings.hpp"

#include <sys/stat.h>

#include <thread>

#include <gtest/gtest.h>

#include "core/files.hpp"
#include "settings/memory_credential_store.hpp"
#include "support/temp_dir.hpp"

namespace pw {
namespace {

class AppSettingsFile : public testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    dirs.app_data_dir = root / "app.panelwright";
    // value() is used so that a failed folder creation does not pass unnoticed.
    create_dirs(dirs.app_data_dir).value();
  }
  fs::path file() const { return dirs.app_data_dir / "settings.json"; }
  void write_settings(std::string_view text) const { ASSERT_TRUE(write_file(file(), text)); }
  // The marker keeps a failed read from looking like an empty file.
  std::string file_text() const { return read_text_file(file()).value_or("<unreadable>"); }

  AppDirs dirs;
  MemoryCredentialStore store;
};

// The file form of the default record, every key in order.
constexpr std::string_view kDefaultFile = R"({
  "ai_provider": "gemini",
  "api_key": null,
  "model": "gemini-3.1-flash-lite",
  "vision_model": "gemini-3.1-flash-lite",
  "custom_builtin_models": [],
  "custom_vision_models": [],
  "api_base_url": "https://generativelanguage.googleapis.com/v1beta",
  "base_system_prompt": "You are a manga translator who understands the story context and translates naturally for comic dialogue.",
  "output_dir": null,
  "custom_system_prompt": null,
  "target_language": "Thai",
  "source_language": "English",
  "ocr_text_note": null,
  "temperature": 0.5,
  "thinking_level": "off",
  "vision_temperature": 0.5,
  "vision_thinking_level": "low",
  "min_font_size": 14.0,
  "max_font_size": 34.0,
  "font_scale": 0.86,
  "line_spacing": 0.92,
  "text_weight": "bold",
  "group_text_blocks": true,
  "debug_bbox_overlay": true,
  "grouping_aggressiveness": "balanced",
  "text_fit_mode": "balanced",
  "render_cleanup_mode": "text_inpaint",
  "text_outline_width": 20.0,
  "text_outline_color": "#ffffff",
  "openai_api_key": null,
  "openai_model": null,
  "openai_api_base_url": null
})";

TEST(AppSettingsRecord, DefaultsAndFileForm) {
  // Pins the length of the default prompt, so an accidental edit is noticed.
  EXPECT_EQ(DEFAULT_BASE_SYSTEM_PROMPT.size(), 105u);
  AppSettings s;
  // The keys, the old openai members and output_dir are set in memory, yet the written text equals
  // the default file: all of them go out as null, and no secret reaches the disk.
  s.api_key = "secret";
  s.openai_api_key = "old";
  s.openai_model = "m";
  s.openai_api_base_url = "u";
  s.output_dir = "/x";
  EXPECT_EQ(settings_file_text(s), kDefaultFile);
  // kDefaultFile lists 32 keys. A new field has to be added to it and to this count.
  EXPECT_EQ(std::tuple_size_v<std::remove_cvref_t<decltype(json::Record<AppSettings>::fields)>>, 32u);
}

TEST_F(AppSettingsFile, MissingFileReadsAsDefaultsWithTheStoredKey) {
  store.save_api_key("  stored-key  ").value();
  const auto s = read_settings({dirs, {}, store});
  ASSERT_TRUE(s) << s.error();
  EXPECT_EQ(s->api_key, "stored-key");
  AppSettings expected;
  expected.api_key = "stored-key";
  EXPECT_EQ(json::to_compact(*s), json::to_compact(expected));
  // Reading does not create the file; a missing one is simply treated as defaults.
  EXPECT_FALSE(path_exists(file()));
  // The single attempt is the test's own save above. The read did not write to the store.
  EXPECT_EQ(store.save_attempts(), 1);
}

TEST_F(AppSettingsFile, BlankOrUnreachableStoreGivesNoKey) {
  store.save_api_key("   ").value();
  EXPECT_EQ(read_settings({dirs, {}, store})->api_key, std::nullopt);
  store.save_api_key("k").value();
  // A store that cannot be reached gives no key, even though one was saved, and the read still
  // succeeds.
  store.set_reachable(false);
  EXPECT_EQ(read_settings({dirs, {}, store})->api_key, std::nullopt);
}

TEST_F(AppSettingsFile, ReadsPartialFilesAndIgnoresUnknownKeys) {
  // The reader checks types but not meaning. The unknown weight stays as typed, spaces included,
  // and it is the inkpress argument parser that falls back for such texts.
  write_settings(R"({"theme": "dark", "min_font_size": 14, "ocr_text_note": null, "temperature": 1,
                    "custom_system_prompt": "  keep me  ", "text_weight": " Heavy "})");
  const auto s = read_settings({dirs, {}, store});
  ASSERT_TRUE(s) << s.error();
  EXPECT_EQ(s->render.min_font_size, 14.0);
  EXPECT_EQ(s->temperature, 1.0);
  EXPECT_EQ(s->ocr_text_note, std::nullopt);
  EXPECT_EQ(s->custom_system_prompt, "  keep me  ");
  EXPECT_EQ(s->render.text_weight, " Heavy ");

  write_settings("{}");
  EXPECT_EQ(json::to_compact(*read_settings({dirs, {}, store})), json::to_compact(AppSettings{}));
}

TEST_F(AppSettingsFile, ReaderErrorsFailTheWholeRead) {
  // One bad member fails the entire read; the rest is not combined with defaults. Null is an error
  // for model, which is a plain string, though it is accepted for optional members such as
  // ocr_text_note. Its position, column 14, is the end of the word null.
  const std::pair<const char*, const char*> cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {R"({"model": null})", "invalid type: null, expected a string at line 1 column 14"},
      {R"({"model": "a", "model": "b"})", "duplicate field `model` at line 1 column 22"},
      {R"({"temperature": "hot"})", "invalid type: string \"hot\", expected f64 at line 1 column 21"},
      {R"({"custom_builtin_models": [1]})", "invalid type: integer `1`, expected a string at line 1 column 28"},
      {"42", "invalid type: integer `42`, expected struct AppSettings at line 1 column 2"},
  };
  for (const auto& [text, error] : cases) {
    write_settings(text);
    const auto s = read_settings({dirs, {}, store});
    ASSERT_FALSE(s) << text;
    EXPECT_EQ(s.error(), error) << text;
    EXPECT_EQ(file_text(), text);  // nothing repaired
  }
}

TEST_F(AppSettingsFile, FileSystemErrorsComeUnchanged) {
  ASSERT_TRUE(create_dirs(file()));  // a folder named settings.json
  auto s = read_settings({dirs, {}, store});
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error(), "Is a directory (os error 21)");
  // Removes the empty folder so that a file of the same name can be written.
  fs::remove(file());
  write_settings("{\"model\": \"\xff\"}");
  s = read_settings({dirs, {}, store});
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error(), "stream did not contain valid UTF-8");
  // Without a data folder the read fails, which differs from a folder that just lacks the file.
  EXPECT_FALSE(read_settings({AppDirs{}, {}, store}));
}

TEST_F(AppSettingsFile, KeyInTheFileMovesToTheStore) {
  // The blank api_key is passed over and the key is taken from openai_api_key, then trimmed. The
  // unknown theme key and the integer 14 are there to show that the file is edited member by
  // member and not rewritten from the settings record.
  const std::string original = R"({
  "theme": "dark",
  "api_key": "",
  "min_font_size": 14,
  "openai_api_key": "  sk-from-file  ",
  "temperature": 0.7
})";
  write_settings(original);
  auto s = read_settings({dirs, {}, store});
  ASSERT_TRUE(s) << s.error();
  EXPECT_EQ(s->api_key, "sk-from-file");
  EXPECT_EQ(store.stored_key(), "sk-from-file");
  // The other members stay as they stood, in their order; integers stay integers.
  EXPECT_EQ(file_text(), R"({
  "theme": "dark",
  "api_key": null,
  "min_font_size": 14,
  "openai_api_key": null,
  "temperature": 0.7
})");
  // With both members now null, the file no longer competes with the store, so a newer stored key
  // is the one returned.
  store.save_api_key("rotated").value();
  s = read_settings({dirs, {}, store});
  EXPECT_EQ(s->api_key, "rotated");
  // Two attempts in all: the move and the test's own save of the rotated key.
  EXPECT_EQ(store.save_attempts(), 2);  // the second read moved nothing
}

TEST_F(AppSettingsFile, KeyMoveAddsMissingKeyMembers) {
  write_settings(R"({"api_key": " k1 "})");
  ASSERT_TRUE(read_settings({dirs, {}, store}));
  // Both key members are set to null, so the one that was absent is added.
  EXPECT_EQ(file_text(), "{\n  \"api_key\": null,\n  \"openai_api_key\": null\n}");
}

TEST_F(AppSettingsFile, KeyMoveThatCannotStoreLeavesTheFile) {
  const std::string original = R"({"api_key": " k1 "})";
  write_settings(original);
  store.set_reachable(false);
  auto s = read_settings({dirs, {}, store});
  ASSERT_TRUE(s);
  // The key from the file is still returned, so the program can work without the store. Blanking
  // the file now would lose the only copy.
  EXPECT_EQ(s->api_key, "k1");
  EXPECT_EQ(file_text(), original);
  store.set_reachable(true);
  // The move is tried again on the next read, now succeeds, and the file is changed.
  EXPECT_EQ(read_settings({dirs, {}, store})->api_key, "k1");
  EXPECT_EQ(store.stored_key(), "k1");
  EXPECT_NE(file_text(), original);
}

TEST_F(AppSettingsFile, KeyMoveSucceedsWhenTheFileCannotBeRewritten) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  write_settings(R"({"api_key": "k1"})");
  // Takes away write permission on the folder but not on the file. Replacing a file needs a new
  // entry in the folder, so the rewrite fails. The permission is given back before the checks, so
  // an early return cannot leave a locked folder behind.
  ASSERT_EQ(::chmod(dirs.app_data_dir.c_str(), 0500), 0);
  auto s = read_settings({dirs, {}, store});
  ::chmod(dirs.app_data_dir.c_str(), 0700);
  ASSERT_TRUE(s) << s.error();
  EXPECT_EQ(s->api_key, "k1");
  EXPECT_EQ(store.stored_key(), "k1");
  // The key is now in both places, and the failed rewrite is not reported as an error of the read.
  EXPECT_EQ(file_text(), R"({"api_key": "k1"})");
}

TEST_F(AppSettingsFile, WriteReplacesTheFileWhole) {
  const fs::path nested = root / "a" / "b" / "settings.json";
  ASSERT_TRUE(write_settings_file(nested, AppSettings{}));
  EXPECT_EQ(read_text_file(nested).value(), kDefaultFile);
  // One entry in the folder means no temporary file was left next to the settings.
  EXPECT_EQ(std::distance(fs::directory_iterator(nested.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(AppSettingsFile, ReadersNeverSeeAHalfWrittenFile) {
  AppSettings a, b;
  // The two records differ in length and letter, and both are large, so a cut or mixed file would
  // be likely to fail as JSON.
  a.custom_system_prompt = std::string(60000, 'a');
  b.custom_system_prompt = std::string(90000, 'b');
  // Shared between the two threads, hence atomic.
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(write_settings_file(file(), i % 2 ? a : b));
    done = true;
  });
  int reads = 0;
  // The second condition guarantees at least one read, even if the writer finishes before the loop
  // starts. A read before the first write finds no file and succeeds with defaults.
  while (!done || reads == 0) {
    const auto s = read_settings({dirs, {}, store});
    ASSERT_TRUE(s) << s.error();
    ++reads;
  }
  // The writer uses local variables by reference, so it has to end before they go out of scope.
  writer.join();
}

}  // namespace
}  // namespace pw

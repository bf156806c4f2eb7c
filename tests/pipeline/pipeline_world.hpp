// A world for the page pipeline's tests: a temporary data root, the fake Gemini server named
// in the settings, an in-memory credential store with a key, the helpers of the build tree,
// and a sink that records every event.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_context.hpp"
#include "core/files.hpp"
#include "fakes/fake_gemini_server.hpp"
#include "fixtures/test_pages.hpp"
#include "library/chapter_paths.hpp"
#include "library/chapter_store.hpp"
#include "settings/app_settings.hpp"
#include "settings/memory_credential_store.hpp"
#include "support/temp_dir.hpp"

namespace pw::testing {

namespace fs = std::filesystem;

// The build tree's folder that holds scripts/bin with the helpers.

struct RecordedEvent {
  std::string name;
  json::Json payload;
};

// Events as a sink saw them; safe to fill from any thread.
class EventRecorder {
 public:
  EventSink sink() {
    return [this](const std::string& name, const json::Json& payload) {
      std::lock_guard lock(mutex_);
      events_.push_back({name, payload});
    };
  }
  std::vector<RecordedEvent> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // The `stage` of each event, in order.
  std::vector<std::string> stages() const {
    std::vector<std::string> out;
    for (const auto& event : events()) out.push_back(event.payload.value("stage", ""));
    return out;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<RecordedEvent> events_;
};

class PipelineWorld : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    context.dirs.app_data_dir = root / "app";
    context.dirs.resource_dir = root / "resources";
    context.helper_dir = fs::path(PANELWRIGHT_HELPER_DIR);
    context.credentials = credentials;
    context.clock = [] { return SystemTime{std::chrono::sys_days{std::chrono::year{2026} / 1 / 2}}; };
    context.events = recorder.sink();
    settings.api_base_url = gemini.base_url();
    save_settings_file();
  }

  void save_settings_file() {
    ASSERT_TRUE(create_dirs(context.dirs.app_data_dir));
    ASSERT_TRUE(write_settings_file(settings_path(context.dirs).value(), settings));
  }

  fs::path chapters_folder() const { return context.dirs.app_data_dir / "data" / "chapters"; }
  fs::path chapter_folder(const std::string& id) const { return chapters_folder() / id; }

  // A chapter "downloaded" from the given images, copied in as page_001.<ext>, page_002.<ext>, ...
  ChapterMeta make_chapter(const std::string& id, const std::vector<fs::path>& images) {
    const fs::path folder = chapter_folder(id);
    EXPECT_TRUE(create_chapter_dirs(folder));
    ChapterMeta chapter{.chapter_id = id, .source_url = "local", .title = "Test chapter", .status = "downloaded"};
    for (uint64_t i = 0; i < images.size(); ++i) {
      const fs::path target = page_file(source_image_dir(folder), i, images[i].extension().string());
      fs::copy_file(images[i], target, fs::copy_options::overwrite_existing);
      chapter.pages.push_back(upload_page(i, target));
    }
    chapter.page_count = chapter.pages.size();
    EXPECT_TRUE(save_chapter(folder, chapter));
    return chapter;
  }

  ChapterMeta saved_chapter(const std::string& id) {
    auto chapter = read_chapter(chapter_folder(id));
    EXPECT_TRUE(chapter) << (chapter ? "" : chapter.error());
    return chapter.value_or(ChapterMeta{});
  }

  // A generated page drawn once per test program.
  static const fs::path& generated_page(test_pages::PageKind kind) {
    static TempDir folder{"pw-pipeline-pages"};
    static std::map<test_pages::PageKind, fs::path> pages;
    if (auto found = pages.find(kind); found != pages.end()) return found->second;
    const fs::path image = folder.path() / (std::string(test_pages::kind_name(kind)) + ".png");
    auto made = test_pages::make_test_page(kind, image);
    EXPECT_TRUE(made) << (made ? "" : made.error());
    return pages[kind] = image;
  }

  std::shared_ptr<MemoryCredentialStore> credentials =
      std::make_shared<MemoryCredentialStore>(std::string("test-api-key-0123456789"));
  MemoryCredentialStore& store = *credentials;
  fakes::FakeGeminiServer gemini;
  EventRecorder recorder;
  AppSettings settings;
  AppContext context;
};

}  // namespace pw::testing

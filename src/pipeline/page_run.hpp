// One page command at work: the page as opened, the application context, the page's source
// image as found on disk, and the settings read once when the run opens, so that every stage
// (recognition, translation, render, the record) works from the same snapshot.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/app_context.hpp"
#include "core/json_record.hpp"
#include "core/result.hpp"
#include "pipeline/chapter_page.hpp"
#include "pipeline/settings_snapshot.hpp"
#include "records/chapter_record.hpp"
#include "settings/ai_config.hpp"
#include "settings/app_settings.hpp"

namespace pw {

// The reply of the page commands; `chapter` is the record as the command holds it after its
// last save.
struct ProcessPageResult {
  ChapterMeta chapter;
  std::string image_data_url;
  uint64_t page_index = 0;
  std::string message;
};

template <>
struct json::Record<ProcessPageResult> {
  static constexpr std::string_view name = "ProcessPageResult";
  static constexpr auto fields = std::tuple{
      json::field("chapter", &ProcessPageResult::chapter),
      json::field("image_data_url", &ProcessPageResult::image_data_url),
      json::field("page_index", &ProcessPageResult::page_index),
      json::field("message", &ProcessPageResult::message),
  };
};

// `json::to_compact(result)`, made from the texts kept for the chapter's pages and with the
// image's data URL put in as it stands where JSON writes it so.
std::string reply_text(const ProcessPageResult& result);

struct PageRun : ChapterPage {
  // Takes a snapshot of the settings for the whole run.
  PageRun(const AppContext& context, ChapterPage opened, std::filesystem::path source_image = {});

  // Errors: those of `open_chapter_page` and `source_image_of`.
  static Result<PageRun> open(const AppContext& context, std::string_view chapter_id, uint64_t page_index);

  // The settings as read when the run opened, or their read error.
  Result<const AppSettings*> settings() const { return settings_.get(); }
  // The same for the stages that need no key: it does not wait for the keyring.
  Result<const AppSettings*> settings_without_key() const { return settings_.without_key(); }
  // The translation configuration from those settings and `.env`. Errors: those of `ai_config`.
  Result<AiConfig> ai_config() const;

  // The page's entry in the record the run changes; `page` stays as read.
  MangaPage& entry() { return chapter.pages[index]; }

  // A "task-progress" event for this page, weighed with the chapter as held now.
  void emit(std::string_view stage, std::string_view stage_label, std::string_view message, bool indeterminate) const;

  // Saves the record with this page as the current one, stamped with the time of the save.
  Status save_progress();

  // Ends the run: the record as held, `image` as a data URL and the message. Errors: the image's.
  Result<ProcessPageResult> reply(const std::filesystem::path& image, std::string message) &&;

  // Ends the run after a failed step: the "error" event with `event_message` (such as "OCR
  // failed on page 3."), the page recorded "failed" with `error`, a save, and the reply
  // "Page {N} failed: {error}" with the source image.
  Result<ProcessPageResult> fail(std::string_view event_message, std::string error) &&;

  const AppContext& context;
  std::filesystem::path source_image;

 private:
  SettingsSnapshot settings_;
};

}  // namespace pw

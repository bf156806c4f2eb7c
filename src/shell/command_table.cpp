#include "shell/command_table.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "ai/agent_prompt.hpp"
#include "core/json_record.hpp"
#include "library/chapter_source_import.hpp"
#include "library/library_commands.hpp"
#include "library/upload_import.hpp"
#include "library/web_import.hpp"
#include "pipeline/manual_workflow.hpp"
#include "pipeline/page_ocr.hpp"
#include "pipeline/page_processing.hpp"
#include "pipeline/page_repair.hpp"
#include "pipeline/vision_fix.hpp"
#include "settings/settings_commands.hpp"

namespace pw::shell {
namespace {

using Text = std::string;
using OptionalText = std::optional<std::string>;
using OptionalNumber = std::optional<double>;
using Texts = std::vector<std::string>;

template <class T>
CommandReply reply(const Result<T>& result) {
  if (!result) return fail(result.error());
  if constexpr (std::is_void_v<T>) return std::string("null");
  else return json::to_compact(*result);
}

CommandReply reply(const Result<ProcessPageResult>& result) {
  if (!result) return fail(result.error());
  return reply_text(*result);
}

// ---- library ----

// The library commands that take only a chapter id.
template <auto operation>
CommandReply chapter_command(const CommandContext& c, const CommandArgs& a) {
  const auto chapter_id = TRY(a.get<Text>("chapterId"));
  return reply(operation(c.app, chapter_id));
}

CommandReply list_chapters_command(const CommandContext& c, const CommandArgs&) { return list_chapters_json(c.app); }

CommandReply get_page_image_command(const CommandContext& c, const CommandArgs& a) {
  const auto chapter_id = TRY(a.get<Text>("chapterId"));
  const auto page_index = TRY(a.get<uint64_t>("pageIndex"));
  const auto prefer_translated = TRY(a.get<bool>("preferTranslated"));
  return reply(get_page_image(c.app, chapter_id, page_index, prefer_translated));
}

CommandReply open_external_url_command(const CommandContext& c, const CommandArgs& a) {
  const auto url = TRY(a.get<Text>("url"));
  return reply(open_external_url(c.app, url));
}

CommandReply choose_upload_files_command(const CommandContext& c, const CommandArgs&) {
  if (!c.file_chooser) return fail("No file chooser is available");
  return reply(choose_upload_files(*c.file_chooser));
}

CommandReply upload_files_command(const CommandContext& c, const CommandArgs& a) {
  const auto manga_title = TRY(a.get<Text>("mangaTitle"));
  const auto chapter_title = TRY(a.get<Text>("chapterTitle"));
  auto file_paths = TRY(a.get<Texts>("filePaths"));
  const auto target_language = TRY(a.get<Text>("targetLanguage"));
  return reply(upload_files(c.app, manga_title, chapter_title, std::move(file_paths), target_language));
}

CommandReply import_web_chapter_command(const CommandContext& c, const CommandArgs& a) {
  const auto url = TRY(a.get<Text>("url"));
  const auto manga_title = TRY(a.get<Text>("mangaTitle"));
  const auto chapter_title = TRY(a.get<Text>("chapterTitle"));
  const auto target_language = TRY(a.get<Text>("targetLanguage"));
  return reply(import_web_chapter(c.app, url, manga_title, chapter_title, target_language));
}

CommandReply download_chapter_command(const CommandContext& c, const CommandArgs& a) {
  const auto url = TRY(a.get<Text>("url"));
  const auto target_language = TRY(a.get<Text>("targetLanguage"));
  return reply(download_chapter(c.app, url, target_language));
}

// ---- settings and agent prompt ----

CommandReply get_settings_command(const CommandContext& c, const CommandArgs&) {
  return reply(get_settings(c.app.settings()));
}

CommandReply save_settings_command(const CommandContext& c, const CommandArgs& a) {
  const auto settings = TRY(a.get<SettingsInput>("settings"));
  return reply(save_settings(c.app.settings(), settings));
}

CommandReply create_agent_prompt_command(const CommandContext& c, const CommandArgs& a) {
  const auto chapter_id = TRY(a.get<Text>("chapterId"));
  const auto target_language = TRY(a.get<Text>("targetLanguage"));
  return reply(create_agent_prompt(c.app.settings(), chapter_id, target_language, c.app.clock));
}

// ---- page pipeline ----

CommandReply get_page_ocr_blocks_command(const CommandContext& c, const CommandArgs& a) {
  const auto chapter_id = TRY(a.get<Text>("chapterId"));
  const auto page_index = TRY(a.get<uint64_t>("pageIndex"));
  return reply(get_page_ocr_blocks(c.app, chapter_id, page_index));
}

// process_page and repair_page take the same arguments.
template <auto operation>
CommandReply page_run_command(const CommandContext& c, const CommandArgs& a) {
  const auto chapter_id = TRY(a.get<Text>("chapterId"));
  const auto page_index = TRY(a.get<uint64_t>("pageIndex"));
  const auto target_language = TRY(a.get<Text>("targetLanguage"));
  const auto temperature = TRY(a.get<OptionalNumber>("temperature"));
  auto thinking_level = TRY(a.get<OptionalText>("thinkingLevel"));
  return reply(operation(c.app, chapter_id, page_index, target_language, temperature, std::move(thinking_level)));
}

CommandReply vision_fix_page_command(const CommandContext& c, const CommandArgs& a) {
  VisionFixRequest request;
  request.chapter_id = TRY(a.get<Text>("chapterId"));
  request.page_index = TRY(a.get<uint64_t>("pageIndex"));
  request.selected_ids = TRY(a.get<Texts>("selectedIds"));
  request.selection_bbox = TRY(a.get<SelectionBbox>("selectionBbox"));
  request.target_language = TRY(a.get<Text>("targetLanguage"));
  request.vision_model = TRY(a.get<OptionalText>("visionModel"));
  request.temperature = TRY(a.get<OptionalNumber>("temperature"));
  request.thinking_level = TRY(a.get<OptionalText>("thinkingLevel"));
  return reply(vision_fix_page(c.app, request));
}

CommandReply prepare_manual_chapter_command(const CommandContext& c, const CommandArgs& a) {
  const auto chapter_id = TRY(a.get<Text>("chapterId"));
  const auto target_language = TRY(a.get<Text>("targetLanguage"));
  return reply(prepare_manual_chapter(c.app, chapter_id, target_language));
}

CommandReply render_manual_page_command(const CommandContext& c, const CommandArgs& a) {
  const auto chapter_id = TRY(a.get<Text>("chapterId"));
  const auto page_index = TRY(a.get<uint64_t>("pageIndex"));
  return reply(render_manual_page(c.app, chapter_id, page_index));
}

CommandReply render_manual_translations_command(const CommandContext& c, const CommandArgs& a) {
  const auto chapter_id = TRY(a.get<Text>("chapterId"));
  return reply(render_manual_translations(c.app, chapter_id));
}

// Commands that read the library or a chapter run off the window's thread: a large library
// or chapter must never stop the window from redrawing.
constexpr auto S = Runs::Synchronously;
constexpr auto A = Runs::Asynchronously;

constexpr std::array kCommands{
    Command{"list_chapters", A, list_chapters_command},
    Command{"load_chapter", A, chapter_command<&load_chapter>},
    Command{"delete_chapter", A, chapter_command<&delete_chapter>},
    Command{"get_page_image", A, get_page_image_command},
    Command{"open_chapter_folder", S, chapter_command<&open_chapter_folder>},
    Command{"open_original_folder", S, chapter_command<&open_original_folder>},
    Command{"open_translated_folder", S, chapter_command<&open_translated_folder>},
    Command{"open_external_url", S, open_external_url_command},
    Command{"choose_upload_files", A, choose_upload_files_command},
    Command{"upload_files", A, upload_files_command},
    Command{"import_web_chapter", A, import_web_chapter_command},
    Command{"download_chapter", A, download_chapter_command},
    Command{"get_settings", S, get_settings_command},
    Command{"save_settings", S, save_settings_command},
    Command{"create_agent_prompt", S, create_agent_prompt_command},
    Command{"get_page_ocr_blocks", A, get_page_ocr_blocks_command},
    Command{"process_page", A, page_run_command<&process_page>},
    Command{"repair_page", A, page_run_command<&repair_page>},
    Command{"vision_fix_page", A, vision_fix_page_command},
    Command{"prepare_manual_chapter", A, prepare_manual_chapter_command},
    Command{"render_manual_page", A, render_manual_page_command},
    Command{"render_manual_translations", A, render_manual_translations_command},
};

}  // namespace

std::span<const Command> command_table() { return kCommands; }

const Command* find_command(std::string_view name) {
  for (const auto& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

}  // namespace pw::shell

// The agent prompt: prepares a chapter for translation by an outside coding agent. It creates
// the folders the agent works in, marks the chapter "manual_prompt_ready" and writes
// "agent_prompt.txt" in the chapter's "manual" folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/json_record.hpp"
#include "core/result.hpp"
#include "core/time.hpp"
#include "records/chapter_record.hpp"
#include "settings/app_settings.hpp"
#include "settings/settings_context.hpp"

namespace pw {

inline constexpr std::string_view kAgentPromptFile = "agent_prompt.txt";

struct AgentPromptResult {
  ChapterMeta chapter;
  std::string prompt_path;
  std::string prompt;
  std::string message;
};

template <>
struct json::Record<AgentPromptResult> {
  static constexpr std::string_view name = "AgentPromptResult";
  static constexpr auto fields = std::tuple{
      json::field("chapter", &AgentPromptResult::chapter),
      json::field("prompt_path", &AgentPromptResult::prompt_path),
      json::field("prompt", &AgentPromptResult::prompt),
      json::field("message", &AgentPromptResult::message),
  };
};

// The 46-line instruction text for a chapter folder, ending with a line feed. Paths enter it
// as text (invalid UTF-8 replaced).
std::string agent_prompt_text(const ChapterMeta& chapter, const AppSettings& settings,
                              const std::filesystem::path& chapter_dir, std::string_view target_language);

// The command: the target language is stored as given, not normalised. Errors: the texts of
// the chapter-id rule, `data_root`, `read_chapter`, `read_settings`, `save_chapter`, or the
// operating system's text of a folder or file that cannot be written. A failed prompt write
// leaves the chapter saved with its new status.
Result<AgentPromptResult> create_agent_prompt(const SettingsContext& context, std::string_view chapter_id,
                                              std::string_view target_language, const Clock& clock = system_now);

}  // namespace pw

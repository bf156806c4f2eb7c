// The agent prompt: the instructions that let an outside coding agent translate a chapter's
// compact OCR files into compact translation files. The manual workflow writes it as
// "agent_prompt.txt" in the chapter's "manual" folder.
#pragma once

#include <string>
#include <string_view>

#include "records/chapter_record.hpp"
#include "settings/app_settings.hpp"

namespace pw {

inline constexpr std::string_view kAgentPromptFile = "agent_prompt.txt";

// The folders the prompt names, as text (invalid UTF-8 replaced).
struct AgentPromptFolders {
  std::string chapter;
  std::string compact_ocr;
  std::string compact_translation;
  std::string translated_images;
};

// The 46-line instruction text for a chapter, ending with a line feed.
std::string agent_prompt_text(const ChapterMeta& chapter, const AppSettings& settings,
                              const AgentPromptFolders& folders, std::string_view target_language);

}  // namespace pw

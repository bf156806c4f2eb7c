// The target language every import and page command carries.

import { LANGUAGE_NAMES } from "../core/defaults";
import type { AppState } from "../core/state";

const FALLBACK_TARGET = "Thai";

/** Trimmed; blank or unknown gives Thai; "chinese" means Chinese Simplified; names match without case. */
export function targetLanguageRule(value: string): string {
  const text = value.trim().toLowerCase();
  if (text === "chinese") return "Chinese Simplified";
  return LANGUAGE_NAMES.find((name) => name.toLowerCase() === text) ?? FALLBACK_TARGET;
}

export function jobTargetLanguage(state: Pick<AppState, "settings" | "settingsDraft">): string {
  const saved = state.settings?.target_language;
  return targetLanguageRule(saved ? saved : state.settingsDraft.target_language);
}

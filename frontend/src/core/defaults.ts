// Values the front end shares with the settings subsystem.

export const DEFAULT_MODEL = "gemini-3.1-flash-lite";
export const DEFAULT_BUILTIN_MODELS: readonly string[] = [DEFAULT_MODEL];
export const DEFAULT_VISION_MODELS: readonly string[] = [DEFAULT_MODEL];

export const DEFAULT_BASE_SYSTEM_PROMPT =
  "You are a manga translator who understands the story context and translates naturally for comic dialogue.";

/** Display names of the language table, in menu order. */
export const LANGUAGE_NAMES: readonly string[] = [
  "Japanese",
  "English",
  "Vietnamese",
  "Portuguese",
  "Spanish",
  "French",
  "German",
  "Italian",
  "Russian",
  "Indonesian",
  "Thai",
  "Korean",
  "Chinese Simplified",
  "Chinese Traditional",
  "Polish",
  "Turkish",
  "Arabic",
  "Hindi",
  "Ukrainian",
  "Filipino / Tagalog",
];

/** Host of the chapter source's web site (the same site whose API the download uses). */
export const CHAPTER_SOURCE_HOST = "mangadex.org";

// Records exchanged with the backend (snake_case keys as the commands send them; the
// progress event's keys are camelCase).

import type { RenderReply } from "./render_settings";

export interface AiTokenUsage {
  provider: string;
  model: string;
  prompt_tokens?: number | null;
  completion_tokens?: number | null;
  thinking_tokens?: number | null;
  total_tokens?: number | null;
}

export type PageStatus = "pending" | "downloaded" | "ocr_done" | "translated" | "rendered" | "failed";

export interface MangaPage {
  index: number;
  original_path: string;
  translated_path?: string | null;
  ocr_path?: string | null;
  translation_path?: string | null;
  quality_path?: string | null;
  bbox_debug_path?: string | null;
  review_count?: number | null;
  warning_count?: number | null;
  token_usage?: AiTokenUsage | null;
  status: PageStatus | string;
  error?: string | null;
  manual_translation_missing?: boolean;
}

export interface ChapterMeta {
  chapter_id: string;
  source_url: string;
  title: string;
  manga_title?: string | null;
  target_language?: string | null;
  page_count: number;
  current_page: number;
  status: string;
  created_at: string;
  updated_at: string;
  pages: MangaPage[];
  token_usage?: AiTokenUsage | null;
}

export interface ChapterListItem {
  chapter_id: string;
  title: string;
  manga_title?: string | null;
  source_url: string;
  page_count: number;
  rendered_count: number;
  status: string;
  updated_at: string;
}

export interface TaskProgressEvent {
  active: boolean;
  chapterId: string;
  pageIndex: number;
  pageCount: number;
  stage: string;
  stageLabel: string;
  pageWeightPercent: number;
  overallPercent: number;
  indeterminate: boolean;
  message: string;
}

export interface ProcessPageResult {
  chapter: ChapterMeta;
  image_data_url: string;
  page_index: number;
  message: string;
}

export interface BBox {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface OcrOverlayBlock {
  id: string;
  text: string;
  bbox: BBox;
}

export interface OcrOverlayResult {
  width: number;
  height: number;
  blocks: OcrOverlayBlock[];
}

export interface SettingsResponse extends RenderReply {
  has_api_key: boolean;
  masked_api_key?: string | null;
  api_key_source: string;
  model?: string | null;
  vision_model?: string | null;
  custom_builtin_models?: string[] | null;
  custom_vision_models?: string[] | null;
  base_system_prompt?: string | null;
  custom_system_prompt?: string | null;
  target_language?: string | null;
  source_language?: string | null;
  ocr_text_note?: string | null;
  temperature?: number | null;
  thinking_level?: string | null;
  vision_temperature?: number | null;
  vision_thinking_level?: string | null;
}

import type { ChapterMeta, ProcessPageResult, SettingsResponse } from "../../../src/core/records";

export const SETTINGS_WITH_KEY: SettingsResponse = {
  has_api_key: true,
  masked_api_key: "AIza...wxyz",
  api_key_source: "settings",
  target_language: "Korean",
};

export const SETTINGS_WITHOUT_KEY: SettingsResponse = { has_api_key: false, api_key_source: "missing" };

export function chapterOf(statuses: string[], id = "ch-1", title = "Chapter 1"): ChapterMeta {
  return {
    chapter_id: id,
    source_url: "uploaded",
    title,
    manga_title: "Copper Wren",
    page_count: statuses.length,
    current_page: 0,
    status: "uploaded",
    created_at: "2026-12-17T00:00:00Z",
    updated_at: "2026-12-17T00:00:00Z",
    pages: statuses.map((status, index) => ({ index, original_path: `/p/${index}.png`, status })),
  };
}

export function imageOf(id: string, pageIndex: number): string {
  return `data:image/png;base64,${id}-${pageIndex}`;
}

/** The reply of process_page for a page, with that page set to `status`. */
export function pageReply(chapter: ChapterMeta, pageIndex: number, status = "rendered"): ProcessPageResult {
  const next: ChapterMeta = structuredClone(chapter);
  next.pages[pageIndex].status = status;
  const n = pageIndex + 1;
  return {
    chapter: next,
    image_data_url: imageOf(chapter.chapter_id, pageIndex),
    page_index: pageIndex,
    message: status === "failed" ? `Page ${n} failed: Render failed` : `Rendered page ${n}`,
  };
}

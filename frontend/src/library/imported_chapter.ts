// Where both import dialogs end on success: the new chapter open in the reader at page 0,
// its source image shown.

import { setState } from "../core/app";
import type { AppState } from "../core/state";
import type { ChapterMeta } from "../core/records";
import { loadPageImage } from "../reader/page_navigation";
import { chapterOpenedPatch } from "../reader/reader_state";

export async function showImportedChapter(chapter: ChapterMeta, closeDialog: Partial<AppState>, status: string): Promise<void> {
  setState({
    ...chapterOpenedPatch(chapter, 0),
    ...closeDialog,
    view: "reader",
    url: "",
    taskProgress: null,
    status,
  });
  await loadPageImage(chapter.chapter_id, 0, false);
}

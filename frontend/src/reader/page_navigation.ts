// Moving between the pages of the open chapter.

import { callCommand } from "../core/commands";
import { setState } from "../core/app";
import { appState } from "../core/state";
import { pageImagePatch } from "./reader_state";

/** Shows a page; the page number changes only once its image has arrived. */
export async function loadPageImage(chapterId: string, pageIndex: number, preferTranslated: boolean): Promise<void> {
  const image = await callCommand<string>("get_page_image", { chapterId, pageIndex, preferTranslated });
  setState(pageImagePatch(chapterId, pageIndex, image));
}

/** The page a step of -1 or +1 leads to, or null when there is none. */
export function stepTarget(step: number): number | null {
  const chapter = appState.currentChapter;
  if (!chapter) return null;
  const target = appState.selectedPage + step;
  return target >= 0 && target < chapter.page_count ? target : null;
}

export async function stepPage(step: number): Promise<void> {
  const target = stepTarget(step);
  if (target === null || !appState.currentChapter) return;
  await loadPageImage(appState.currentChapter.chapter_id, target, true);
}

// Moving between the pages of the open chapter.

import { callCommand } from "../core/commands";
import { setState } from "../core/app";
import { appState } from "../core/state";
import { pageImagePatch } from "./reader_state";

/**
 * The page the newest image asked for is of, until it is shown or fails: a step counts from it,
 * so that each of the keys pressed quicker than images arrive turns a page.
 */
let comingPage: { chapterId: string; pageIndex: number } | null = null;

/** Shows a page; the page number changes only once its image has arrived. */
export async function loadPageImage(chapterId: string, pageIndex: number, preferTranslated: boolean): Promise<void> {
  const coming = { chapterId, pageIndex };
  comingPage = coming;
  try {
    const image = await callCommand<string>("get_page_image", { chapterId, pageIndex, preferTranslated });
    setState(pageImagePatch(chapterId, pageIndex, image));
  } finally {
    if (comingPage === coming) comingPage = null;
  }
}

/** The page a step of -1 or +1 leads to, or null when there is none. */
export function stepTarget(step: number): number | null {
  const chapter = appState.currentChapter;
  if (!chapter) return null;
  const from = comingPage?.chapterId === chapter.chapter_id ? comingPage.pageIndex : appState.selectedPage;
  const target = from + step;
  return target >= 0 && target < chapter.page_count ? target : null;
}

export async function stepPage(step: number): Promise<void> {
  const target = stepTarget(step);
  if (target === null || !appState.currentChapter) return;
  await loadPageImage(appState.currentChapter.chapter_id, target, true);
}

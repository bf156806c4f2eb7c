// Leaving vision-fix mode without a status: the boxes and the rectangle belong to one page of
// one chapter, so the mode ends whenever the shown page or the open chapter changes.

import { appState, type AppState } from "../core/state";

export const VISION_OFF: Pick<
  AppState,
  "visionMode" | "visionOverlay" | "visionSelection" | "visionDragStart" | "selectedVisionIds"
> = {
  visionMode: false,
  visionOverlay: null,
  visionSelection: null,
  visionDragStart: null,
  selectedVisionIds: [],
};

/** The patch that ends the mode when the reader moves to another page or chapter; else nothing. */
export function visionEndPatch(chapterId: string | null | undefined, pageIndex: number): Partial<AppState> {
  if (!appState.visionMode && !appState.visionOverlay) return {};
  const samePage = chapterId === appState.currentChapter?.chapter_id && pageIndex === appState.selectedPage;
  return samePage ? {} : { ...VISION_OFF };
}

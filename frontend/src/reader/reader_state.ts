// What page is shown: the open chapter, its shown image and the page number. Every change of
// them is a patch built here, so that vision mode, whose boxes belong to one page of one
// chapter, ends wherever the page shown changes.

import { appState, type AppState } from "../core/state";
import type { ChapterMeta, ProcessPageResult } from "../core/records";
import { VISION_OFF } from "../vision/vision_reset";
import { shownImageUrl } from "./page_image_url";

type ShownPagePatch = Partial<AppState>;

/** Ends vision mode when the page about to be shown is not the one its boxes belong to. */
function visionEndPatch(chapterId: string | null, pageIndex: number): ShownPagePatch {
  if (!appState.visionMode && !appState.visionOverlay) return {};
  const samePage = chapterId === appState.currentChapter?.chapter_id && pageIndex === appState.selectedPage;
  return samePage ? {} : { ...VISION_OFF };
}

/** A page's image arrived as a data URL: it is shown, and the page number changes with it. */
export function pageImagePatch(chapterId: string, pageIndex: number, image: string): ShownPagePatch {
  return { ...visionEndPatch(chapterId, pageIndex), currentImage: shownImageUrl(image), selectedPage: pageIndex };
}

/** A chapter opened at a page; nothing of the chapter shown before stays while its image loads. */
export function chapterOpenedPatch(chapter: ChapterMeta, pageIndex: number): ShownPagePatch {
  return { ...visionEndPatch(chapter.chapter_id, pageIndex), currentChapter: chapter, currentImage: null, selectedPage: pageIndex };
}

export function chapterClosedPatch(): ShownPagePatch {
  return { ...VISION_OFF, currentChapter: null, currentImage: null, selectedPage: 0 };
}

/**
 * The image to show for a page command's reply. A page that failed comes back with its source
 * image; when that page is on screen, its last good render stays there, beside the error.
 */
function replyImage(reply: ProcessPageResult): string {
  const failed = reply.chapter.pages[reply.page_index]?.status === "failed";
  const shown =
    reply.chapter.chapter_id === appState.currentChapter?.chapter_id && reply.page_index === appState.selectedPage;
  return failed && shown && appState.currentImage ? appState.currentImage : shownImageUrl(reply.image_data_url);
}

/**
 * A page command's reply: its page and image are shown. Vision mode ends even on the same page:
 * the boxes were read before the command, whose repair may have renumbered them.
 */
export function replyShownPatch(reply: ProcessPageResult): ShownPagePatch {
  return {
    ...VISION_OFF,
    currentChapter: reply.chapter,
    currentImage: replyImage(reply),
    selectedPage: reply.page_index,
  };
}

/**
 * A queued page's reply. Its image replaces the shown one when it is the page shown, when
 * nothing is shown, or when another chapter was opened meanwhile (the job's chapter becomes the
 * open one again, and its image must not stand beside another chapter's page).
 */
export function queueReplyPatch(reply: ProcessPageResult): ShownPagePatch {
  const sameChapter = appState.currentChapter?.chapter_id === reply.chapter.chapter_id;
  const showReply = !sameChapter || appState.selectedPage === reply.page_index || !appState.currentImage;
  return showReply ? replyShownPatch(reply) : { currentChapter: reply.chapter };
}

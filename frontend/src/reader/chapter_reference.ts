// Whether the chapter input names a chapter of the chapter source (downloaded directly)
// rather than any web page (imported through the web-import dialog).

import { CHAPTER_SOURCE_HOST } from "../core/defaults";

const UUID = /[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}/i;
const SOURCE_CHAPTER_PATH = new RegExp(`${CHAPTER_SOURCE_HOST.replace(/\./g, "\\.")}/.*/chapter/`, "i");

export function isDirectChapterReference(text: string): boolean {
  const trimmed = text.trim();
  return UUID.test(trimmed) || SOURCE_CHAPTER_PATH.test(trimmed);
}

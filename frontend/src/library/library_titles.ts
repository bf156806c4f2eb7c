// Grouping of the library's chapters by manga, and the title lists the dialogs offer.

import type { ChapterListItem } from "../core/records";

export const UNKNOWN_MANGA = "Unknown Manga";

export interface LibraryGroup {
  key: string;
  title: string;
  chapters: ChapterListItem[];
  renderedCount: number;
  pageCount: number;
  latestUpdate: string;
}

type TitledRow = Pick<ChapterListItem, "title" | "manga_title">;

/** manga_title, else title; trimmed; "Unknown Manga" when nothing is left. */
export function groupNameOf(row: TitledRow): string {
  const name = (row.manga_title || row.title || UNKNOWN_MANGA).trim();
  return name || UNKNOWN_MANGA;
}

function newestFirst(a: string, b: string): number {
  return a > b ? -1 : a < b ? 1 : 0;
}

export function libraryGroups(rows: readonly ChapterListItem[]): LibraryGroup[] {
  const groups = new Map<string, LibraryGroup>();
  for (const row of rows) {
    const key = groupNameOf(row);
    let group = groups.get(key);
    if (!group) {
      group = { key, title: key, chapters: [], renderedCount: 0, pageCount: 0, latestUpdate: "" };
      groups.set(key, group);
    }
    group.chapters.push(row);
    group.renderedCount += Number(row.rendered_count) || 0;
    group.pageCount += Number(row.page_count) || 0;
    const updated = String(row.updated_at ?? "");
    if (group.chapters.length === 1 || updated > group.latestUpdate) group.latestUpdate = updated;
  }
  const list = [...groups.values()];
  for (const group of list) group.chapters.sort((a, b) => newestFirst(String(a.updated_at ?? ""), String(b.updated_at ?? "")));
  return list.sort((a, b) => newestFirst(a.latestUpdate, b.latestUpdate));
}

const collator = new Intl.Collator();

/** The trimmed manga title of a row for the title lists: manga_title, else title. */
function mangaTitleOf(row: TitledRow): string {
  return (row.manga_title || row.title || "").trim();
}

export function libraryMangaTitles(rows: readonly TitledRow[]): string[] {
  const titles = new Set(rows.map(mangaTitleOf).filter(Boolean));
  return [...titles].sort(collator.compare);
}

export function libraryChapterTitles(rows: readonly TitledRow[], mangaTitle: string): string[] {
  const wanted = mangaTitle.trim();
  if (!wanted) return [];
  return rows
    .filter((row) => mangaTitleOf(row) === wanted)
    .map((row) => row.title)
    .filter((title) => Boolean(title))
    .sort(collator.compare);
}

/** Both titles set and the chapter title already in that manga (manga exact, chapter without case). */
export function isDuplicateImport(rows: readonly TitledRow[], mangaTitle: string, chapterTitle: string): boolean {
  const manga = mangaTitle.trim();
  const chapter = chapterTitle.trim().toLowerCase();
  if (!manga || !chapter) return false;
  return libraryChapterTitles(rows, manga).some((title) => title.trim().toLowerCase() === chapter);
}

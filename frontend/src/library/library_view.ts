// Library view: the stored chapters grouped by manga, opened or deleted from their rows.

import "./library.css";
import { addLog, callCommand } from "../core/commands";
import { renderApp, setState, uiText } from "../core/app";
import { appState } from "../core/state";
import { escapeHtml, isolate } from "../core/html";
import type { ChapterListItem, ChapterMeta } from "../core/records";
import { partRedrawnInPlace } from "../core/page_parts";
import type { ActionContext, ViewModule } from "../core/ui_module";
import { refreshLibrary } from "../core/library_refresh";
import { loadPageImage } from "../reader/page_navigation";
import { chapterClosedPatch, chapterOpenedPatch } from "../reader/reader_state";
import { libraryGroups, type LibraryGroup } from "./library_titles";
import { jobRunsOn } from "../core/job_run";

export const DELETE_DURING_JOB = "Stop the current task before deleting a chapter.";

export async function openChapter(chapterId: string): Promise<void> {
  const chapter = await callCommand<ChapterMeta>("load_chapter", { chapterId });
  const pageIndex = Number.isInteger(chapter.current_page) ? chapter.current_page : 0;
  setState({
    ...chapterOpenedPatch(chapter, pageIndex),
    view: "reader",
    url: chapter.source_url === "uploaded" ? "" : chapter.source_url,
    taskProgress: null,
    status: `Opened ${isolate(chapter.title)}`,
  });
  await loadPageImage(chapter.chapter_id, pageIndex, true);
}

function deleteLabel(chapterId: string): string {
  const row = appState.library.find((item) => item.chapter_id === chapterId);
  return row?.manga_title || row?.title || chapterId;
}

export async function deleteChapter(chapterId: string): Promise<void> {
  if (appState.isRunning) {
    setState({ status: DELETE_DURING_JOB });
    return;
  }
  if (appState.pendingDeleteChapterId !== chapterId) {
    setState({ pendingDeleteChapterId: chapterId, status: `Press Confirm delete to remove ${isolate(deleteLabel(chapterId))}.` });
    return;
  }
  setState({ pendingDeleteChapterId: null, status: `Deleting ${chapterId}...` });
  await callCommand("delete_chapter", { chapterId });
  addLog(`Deleted ${chapterId}.`);
  const open = appState.currentChapter;
  if (open?.chapter_id === chapterId) {
    // Closed as Clear closes it: with its address left in the box, Start would fetch it again.
    const url = appState.url.trim() === open.source_url ? "" : appState.url;
    setState({ ...chapterClosedPatch(), url, taskProgress: null, isRunning: false, stopRequested: false });
  }
  await refreshLibrary();
  setState({ status: `Deleted ${chapterId}.` });
}

function plural(n: number): string {
  return `${n} chapter${n === 1 ? "" : "s"}`;
}

/** "processing" is stored while a chapter is worked on; with no job on it, it is left unfinished. */
export function shownChapterStatus(row: ChapterListItem): string {
  if (row.status !== "processing" || jobRunsOn(appState.job, row.chapter_id)) return row.status;
  return uiText("library.unfinished");
}

function chapterRow(row: ChapterListItem): string {
  const id = escapeHtml(row.chapter_id);
  const confirming = appState.pendingDeleteChapterId === row.chapter_id;
  return `
    <div class="library-row">
      <div class="library-row-text">
        <strong>${escapeHtml(row.title)}</strong>
        <span>${escapeHtml(row.rendered_count)}/${escapeHtml(row.page_count)} rendered · ${escapeHtml(shownChapterStatus(row))}</span>
        <small>${id}</small>
      </div>
      <div class="library-row-actions">
        <button class="secondary" data-action="open-chapter" data-id="${id}">Open</button>
        <button class="danger" data-action="delete-chapter" data-id="${id}">${confirming ? "Confirm delete" : "Delete"}</button>
      </div>
    </div>`;
}

function groupSection(group: LibraryGroup, expanded: boolean): string {
  return `<section class="library-group${expanded ? " expanded" : ""}">
      <button class="library-group-head" data-action="toggle-library-group" data-group="${escapeHtml(group.key)}" aria-expanded="${expanded}">
        <span class="chevron">${expanded ? "⌄" : "›"}</span>
        <strong>${escapeHtml(group.title)}</strong>
        <span>${plural(group.chapters.length)}</span>
        <span>${group.renderedCount}/${group.pageCount} pages rendered</span>
      </button>
      ${expanded ? group.chapters.map(chapterRow).join("") : ""}
    </section>`;
}

/** The running job's chapter, the one row whose stored "processing" is shown as is. */
function runningChapter(): string | null {
  const job = appState.job;
  return job && job.outcome === null ? job.chapterId : null;
}

/**
 * The groups and each group's markup, open and closed, kept while the rows and their marks stay
 * the same: a toggle or a redraw then only joins strings already made.
 */
let drawnGroups: { from: readonly unknown[]; groups: LibraryGroup[]; markup: Map<string, string> } | null = null;

function currentGroups(): NonNullable<typeof drawnGroups> {
  const from = [appState.library, appState.pendingDeleteChapterId, runningChapter(), appState.uiLocale];
  if (!drawnGroups?.from.every((value, i) => value === from[i])) {
    drawnGroups = { from, groups: libraryGroups(appState.library), markup: new Map() };
  }
  return drawnGroups;
}

function groupMarkup(group: LibraryGroup): string {
  const expanded = appState.expandedLibraryGroups[group.key] === true;
  const { markup } = currentGroups();
  const key = `${expanded ? "+" : "-"}${group.key}`;
  let section = markup.get(key);
  if (section === undefined) {
    section = groupSection(group, expanded);
    markup.set(key, section);
  }
  return section;
}

/** The list's markup and what it was drawn from; most redraws (progress events) change none of it. */
let drawnList: { from: readonly unknown[]; markup: string } | null = null;

function listMarkup(): string {
  const groups = currentGroups();
  const from = [groups, appState.expandedLibraryGroups];
  if (drawnList?.from.every((value, i) => value === from[i])) return drawnList.markup;
  // Joined by `+`, which links the sections' strings rather than copying them all per toggle.
  let markup = "";
  for (const group of groups.groups) markup += groupMarkup(group);
  drawnList = { from, markup: markup || `<p class="library-empty">No local Manga files yet.</p>` };
  return drawnList.markup;
}

/**
 * Opens or closes one group in place: with thousands of rows a full redraw per click would make
 * opening every group cost the square of the library's size. The view's part is then told the
 * markup it now shows, so the next redraw keeps it.
 */
function toggleGroup({ group, element }: ActionContext): void {
  if (group === undefined) return;
  const expanded = appState.expandedLibraryGroups;
  appState.expandedLibraryGroups = { ...expanded, [group]: !expanded[group] };
  const section = element.closest(".library-group");
  const list = section?.parentElement;
  const shown = currentGroups().groups.find((candidate) => candidate.key === group);
  if (!section || !list || !shown) {
    renderApp();
    return;
  }
  section.outerHTML = groupMarkup(shown);
  partRedrawnInPlace(list, render());
}

function render(): string {
  return `
    <main class="workspace library-workspace">
      <section class="reader-header">
        <div><p class="eyebrow">${uiText("library.eyebrow")}</p><h2>${uiText("library.title")}</h2></div>
        <button class="secondary" data-action="refresh-library">${uiText("common.refresh")}</button>
      </section>
      <section class="library-list">
        ${listMarkup()}
      </section>
    </main>`;
}

export const libraryView: ViewModule = {
  render,
  actions: {
    "refresh-library": refreshLibrary,
    "toggle-library-group": toggleGroup,
    "open-chapter": ({ id }) => (id ? openChapter(id) : undefined),
    "delete-chapter": ({ id }) => (id ? deleteChapter(id) : undefined),
  },
};

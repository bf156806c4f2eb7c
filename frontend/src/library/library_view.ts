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
import { scrollMemory } from "../core/scroll_memory";
import { fillRows, rowsPlaceholder, watchRowsInView, withinReach } from "./rows_in_view";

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

function chevron(expanded: boolean): string {
  return expanded ? "⌄" : "›";
}

function groupSection(group: LibraryGroup, expanded: boolean): string {
  return `<section class="library-group${expanded ? " expanded" : ""}">
      <button class="library-group-head" data-action="toggle-library-group" data-group="${escapeHtml(group.key)}" aria-expanded="${expanded}">
        <span class="chevron">${chevron(expanded)}</span>
        <strong>${escapeHtml(group.title)}</strong>
        <span>${plural(group.chapters.length)}</span>
        <span>${group.renderedCount}/${group.pageCount} pages rendered</span>
      </button>
      ${expanded ? placeholderOf(group).outerHTML : ""}
    </section>`;
}

/** The running job's chapter, the one row whose stored "processing" is shown as is. */
function runningChapter(): string | null {
  const job = appState.job;
  return job && job.outcome === null ? job.chapterId : null;
}

interface GroupRows {
  markup: string;
  stamp: number;
}

/**
 * The groups and each group's markup, open and closed, and its rows, kept while the rows and
 * their marks stay the same: a toggle or a redraw then only joins strings already made. Rows
 * drawn as before keep their stamp from the last groups.
 */
let drawnGroups: {
  from: readonly unknown[];
  groups: LibraryGroup[];
  byKey: Map<string, LibraryGroup>;
  open: Map<string, string>;
  closed: Map<string, string>;
  rows: Map<string, GroupRows>;
  rowsBefore: Map<string, GroupRows>;
} | null = null;

let rowsStamps = 0;

function currentGroups(): NonNullable<typeof drawnGroups> {
  const from = [appState.library, appState.pendingDeleteChapterId, runningChapter(), appState.uiLocale];
  if (!drawnGroups?.from.every((value, i) => value === from[i])) {
    const groups = libraryGroups(appState.library);
    const byKey = new Map(groups.map((group) => [group.key, group]));
    const rowsBefore = drawnGroups?.rows ?? new Map();
    drawnGroups = { from, groups, byKey, open: new Map(), closed: new Map(), rows: new Map(), rowsBefore };
  }
  return drawnGroups;
}

function groupRows(group: LibraryGroup): GroupRows {
  const { rows, rowsBefore } = currentGroups();
  let drawn = rows.get(group.key);
  if (drawn === undefined) {
    const markup = group.chapters.map(chapterRow).join("");
    const before = rowsBefore.get(group.key);
    drawn = { markup, stamp: before?.markup === markup ? before.stamp : ++rowsStamps };
    rows.set(group.key, drawn);
  }
  return drawn;
}

function placeholderOf(group: LibraryGroup): HTMLElement {
  return rowsPlaceholder(group.chapters.length, groupRows(group).stamp);
}

/** The rows of the group a placeholder stands in, as they are now. */
function rowsOfPlaceholder(placeholder: HTMLElement): string | undefined {
  const key = placeholder.parentElement?.querySelector<HTMLElement>(".library-group-head")?.dataset.group;
  const group = key === undefined ? undefined : currentGroups().byKey.get(key);
  return group && groupRows(group).markup;
}

function groupMarkup(group: LibraryGroup, drawn = currentGroups()): string {
  const expanded = appState.expandedLibraryGroups[group.key] === true;
  const sections = expanded ? drawn.open : drawn.closed;
  let section = sections.get(group.key);
  if (section === undefined) {
    section = groupSection(group, expanded);
    sections.set(group.key, section);
  }
  return section;
}

/**
 * Groups per block of the list: a group that opens or closes moves the groups of its block and
 * the blocks, rather than every group after it.
 */
const GROUPS_PER_BLOCK = 16;

/** The list's markup and what it was drawn from; most redraws (progress events) change none of it. */
let drawnList: { from: readonly unknown[]; markup: string } | null = null;

function listMarkup(): string {
  const groups = currentGroups();
  const from = [groups, appState.expandedLibraryGroups];
  if (drawnList?.from.every((value, i) => value === from[i])) return drawnList.markup;
  // Joined by `+`, which links the sections' strings rather than copying them all per toggle.
  let markup = "";
  for (let start = 0; start < groups.groups.length; start += GROUPS_PER_BLOCK) {
    markup += `<div class="library-block">`;
    for (const group of groups.groups.slice(start, start + GROUPS_PER_BLOCK)) markup += groupMarkup(group, groups);
    markup += "</div>";
  }
  drawnList = { from, markup: markup || `<p class="library-empty">No local Manga files yet.</p>` };
  return drawnList.markup;
}

/**
 * Opens or closes one group in place, as its markup would draw it: with thousands of rows a full
 * redraw per click would make opening every group cost the square of the library's size. The
 * head stays (and keeps the focus); the rows are drawn at once when the group is near the visible
 * part (where it is clicked), else when scrolled near. The view's part is then told the markup it
 * now shows, so the next redraw keeps it.
 */
function toggleGroup({ group, element }: ActionContext): void {
  if (group === undefined) return;
  const open = appState.expandedLibraryGroups[group] !== true;
  appState.expandedLibraryGroups = { ...appState.expandedLibraryGroups, [group]: open };
  const section = element.closest(".library-group");
  const list = section?.closest(".library-list");
  const shown = currentGroups().byKey.get(group);
  if (!section || !list || !shown) {
    renderApp();
    return;
  }
  // Read before the change, while the list's layout is still clean.
  const near = isNear(section, list);
  section.classList.toggle("expanded", open);
  element.setAttribute("aria-expanded", String(open));
  const mark = element.querySelector(".chevron");
  if (mark) mark.textContent = chevron(open);
  section.querySelector(".library-rows")?.remove();
  if (open) {
    const placeholder = section.appendChild(placeholderOf(shown));
    if (near) fillRows(placeholder, rowsOfPlaceholder);
  }
  partRedrawnInPlace(list, render());
}

function isNear(section: Element, list: Element): boolean {
  const view = list.getBoundingClientRect();
  const box = section.getBoundingClientRect();
  return withinReach(box.top, box.bottom, view.top, view.bottom);
}

function bindList(root: HTMLElement): void {
  const list = root.querySelector<HTMLElement>(".library-list");
  if (list) watchRowsInView(list, scrollMemory.get(".library-list")?.top ?? 0, rowsOfPlaceholder);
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
  bindControls: bindList,
  actions: {
    "refresh-library": refreshLibrary,
    "toggle-library-group": toggleGroup,
    "open-chapter": ({ id }) => (id ? openChapter(id) : undefined),
    "delete-chapter": ({ id }) => (id ? deleteChapter(id) : undefined),
  },
};

// The library list's markup: groups by manga, each open or closed, an open group's rows as a
// placeholder filled near the visible part. Made strings are kept while what they show stays the
// same, so a toggle or a redraw only joins them.

import { uiText } from "../core/app";
import { appState, type AppState } from "../core/state";
import { escapeHtml } from "../core/html";
import type { ChapterListItem } from "../core/records";
import { jobRunsOn } from "../core/job_run";
import { libraryGroups, type LibraryGroup } from "./library_titles";
import { rowsPlaceholder, rowsPlaceholderElement } from "./rows_in_view";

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

export function chevron(expanded: boolean): string {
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
      ${expanded ? placeholderOf(group) : ""}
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
  /** Each group's place in the list. */
  positions: Map<string, number>;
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
    const positions = new Map(groups.map((group, i) => [group.key, i]));
    const rowsBefore = drawnGroups?.rows ?? new Map();
    drawnGroups = { from, groups, byKey, positions, open: new Map(), closed: new Map(), rows: new Map(), rowsBefore };
  }
  return drawnGroups;
}

/** The group drawn under a key, from the records the list shows now. */
export function shownGroup(key: string): LibraryGroup | undefined {
  return currentGroups().byKey.get(key);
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

function placeholderOf(group: LibraryGroup): string {
  return rowsPlaceholder(group.chapters.length, groupRows(group).stamp);
}

export function placeholderElementOf(group: LibraryGroup): HTMLElement {
  return rowsPlaceholderElement(group.chapters.length, groupRows(group).stamp);
}

/** The rows of the group a placeholder stands in, as they are now. */
export function rowsOfPlaceholder(placeholder: HTMLElement): string | undefined {
  const key = placeholder.parentElement?.querySelector<HTMLElement>(".library-group-head")?.dataset.group;
  const group = key === undefined ? undefined : shownGroup(key);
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

/** A block's markup and the open groups it was drawn with. */
interface DrawnBlock {
  open: string;
  markup: string;
}

type Groups = ReturnType<typeof currentGroups>;

/**
 * The list's markup, each block's, and the groups and open groups they were drawn from; most
 * redraws (progress events) change none of it, and a toggle only the block of its group.
 */
let drawnList: { groups: Groups; expanded: AppState["expandedLibraryGroups"]; blocks: DrawnBlock[]; markup: string } | null = null;

/** Which groups of a block are open, as a key that changes with any of them. */
function openKey(groups: readonly LibraryGroup[]): string {
  let key = "";
  for (const group of groups) key += appState.expandedLibraryGroups[group.key] === true ? "1" : "0";
  return key;
}

/** Block `index` of the list, the one drawn before when its groups are open as they were. */
function drawBlock(groups: Groups, index: number, before: DrawnBlock | undefined): DrawnBlock {
  const members = groups.groups.slice(index * GROUPS_PER_BLOCK, (index + 1) * GROUPS_PER_BLOCK);
  const open = openKey(members);
  if (before?.open === open) return before;
  // Joined by `+`, which links the sections' strings rather than copying them.
  let markup = `<div class="library-block">`;
  for (const group of members) markup += groupMarkup(group, groups);
  return { open, markup: markup + "</div>" };
}

function keepList(groups: Groups, blocks: DrawnBlock[]): string {
  let markup = "";
  for (const block of blocks) markup += block.markup;
  markup ||= `<p class="library-empty">No local Manga files yet.</p>`;
  drawnList = { groups, expanded: appState.expandedLibraryGroups, blocks, markup };
  return markup;
}

export function listMarkup(): string {
  const groups = currentGroups();
  if (drawnList?.groups === groups && drawnList.expanded === appState.expandedLibraryGroups) return drawnList.markup;
  const before = drawnList?.groups === groups ? drawnList.blocks : [];
  const count = Math.ceil(groups.groups.length / GROUPS_PER_BLOCK);
  return keepList(
    groups,
    Array.from({ length: count }, (_, index) => drawBlock(groups, index, before[index])),
  );
}

/**
 * Opens or closes a group. The open groups are changed in place, as a copy per click would cost
 * the size of the list each time; a list drawn from them is brought up to date by drawing the
 * group's block alone, rather than by asking every group of the list whether it is open.
 */
export function setGroupOpen(key: string, open: boolean): void {
  const expanded = appState.expandedLibraryGroups;
  expanded[key] = open;
  const drawn = drawnList;
  const position = drawn?.groups.positions.get(key);
  if (!drawn || drawn.expanded !== expanded || drawn.groups !== currentGroups() || position === undefined) return;
  const index = Math.floor(position / GROUPS_PER_BLOCK);
  const blocks = [...drawn.blocks];
  blocks[index] = drawBlock(drawn.groups, index, blocks[index]);
  keepList(drawn.groups, blocks);
}

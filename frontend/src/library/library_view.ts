// Library view: the stored chapters grouped by manga, opened or deleted from their rows.

import "./library.css";
import { addLog, callCommand } from "../core/commands";
import { setState, uiText } from "../core/app";
import { appState } from "../core/state";
import { escapeHtml } from "../core/html";
import type { ChapterListItem, ChapterMeta } from "../core/records";
import type { ViewModule } from "../core/ui_module";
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
    status: `Opened ${chapter.title}`,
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
    setState({ pendingDeleteChapterId: chapterId, status: `Press Confirm delete to remove ${deleteLabel(chapterId)}.` });
    return;
  }
  setState({ pendingDeleteChapterId: null, status: `Deleting ${chapterId}...` });
  await callCommand("delete_chapter", { chapterId });
  addLog(`Deleted ${chapterId}.`);
  if (appState.currentChapter?.chapter_id === chapterId) {
    setState({ ...chapterClosedPatch(), isRunning: false, stopRequested: false });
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

function groupSection(group: LibraryGroup): string {
  const expanded = appState.expandedLibraryGroups[group.key] === true;
  return `
    <section class="library-group${expanded ? " expanded" : ""}">
      <button class="library-group-head" data-action="toggle-library-group" data-group="${escapeHtml(group.key)}" aria-expanded="${expanded}">
        <span class="chevron">${expanded ? "⌄" : "›"}</span>
        <strong>${escapeHtml(group.title)}</strong>
        <span>${plural(group.chapters.length)}</span>
        <span>${group.renderedCount}/${group.pageCount} pages rendered</span>
      </button>
      ${expanded ? group.chapters.map(chapterRow).join("") : ""}
    </section>`;
}

function render(): string {
  const groups = libraryGroups(appState.library);
  return `
    <main class="workspace library-workspace">
      <section class="reader-header">
        <div><p class="eyebrow">${uiText("library.eyebrow")}</p><h2>${uiText("library.title")}</h2></div>
        <button class="secondary" data-action="refresh-library">${uiText("common.refresh")}</button>
      </section>
      <section class="library-list">
        ${groups.map(groupSection).join("") || `<p class="library-empty">No local Manga files yet.</p>`}
      </section>
    </main>`;
}

export const libraryView: ViewModule = {
  render,
  actions: {
    "refresh-library": refreshLibrary,
    "toggle-library-group": ({ group }) => {
      if (group === undefined) return;
      const expanded = appState.expandedLibraryGroups;
      setState({ expandedLibraryGroups: { ...expanded, [group]: !expanded[group] } });
    },
    "open-chapter": ({ id }) => (id ? openChapter(id) : undefined),
    "delete-chapter": ({ id }) => (id ? deleteChapter(id) : undefined),
  },
};

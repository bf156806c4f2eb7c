// Library view: the stored chapters grouped by manga, opened or deleted from their rows.

import "./library.css";
import { addLog, callCommand } from "../core/commands";
import { renderApp, setState, uiText } from "../core/app";
import { appState } from "../core/state";
import { isolate } from "../core/html";
import type { ChapterMeta } from "../core/records";
import { partRedrawnInPlace } from "../core/page_parts";
import type { ActionContext, ViewModule } from "../core/ui_module";
import { refreshLibrary } from "../core/library_refresh";
import { loadPageImage } from "../reader/page_navigation";
import { chapterClosedPatch, chapterOpenedPatch } from "../reader/reader_state";
import { scrollMemory } from "../core/scroll_memory";
import { fillRows, watchRowsInView, withinReach } from "./rows_in_view";
import { chevron, listMarkup, placeholderElementOf, rowsOfPlaceholder, setGroupOpen, shownGroup } from "./library_markup";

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
  setGroupOpen(group, open);
  const section = element.closest(".library-group");
  const list = section?.closest(".library-list");
  const shown = shownGroup(group);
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
    const placeholder = section.appendChild(placeholderElementOf(shown));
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
      <div class="library-frame">
        <section class="library-list">
          ${listMarkup()}
        </section>
      </div>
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

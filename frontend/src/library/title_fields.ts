// The manga and chapter title fields both import dialogs share: a select over the library's
// titles above a free text field, for the manga and for the chapter.

import { uiText } from "../core/app";
import { appState } from "../core/state";
import { escapeHtml } from "../core/html";
import { libraryChapterTitles, libraryMangaTitles } from "./library_titles";

export const SAMPLE_MANGA_TITLE = "Lantern Harbor";

function titleSelect(id: string, titles: readonly string[], current: string): string {
  const option = (value: string, text: string) =>
    `<option value="${escapeHtml(value)}"${value === current ? " selected" : ""}>${escapeHtml(text)}</option>`;
  return `<select id="${id}">${option("", uiText("upload.createNew"))}${titles
    .map((title) => option(title, title))
    .join("")}</select>`;
}

function field(label: string, body: string, extra = ""): string {
  return `<div class="field"><label>${label}</label>${body}${extra}</div>`;
}

function textInput(id: string, value: string, placeholder: string): string {
  return `<input id="${id}" type="text" value="${escapeHtml(value)}" placeholder="${escapeHtml(placeholder)}">`;
}

/** The four fields, with ids `${prefix}-manga-select`, `-manga-title`, `-chapter-select`, `-chapter-title`. */
export function titleFieldsMarkup(prefix: string, manga: string, chapter: string, mangaHint = ""): string {
  const hint = mangaHint ? `<p class="field-help match-hint">${escapeHtml(mangaHint)}</p>` : "";
  return `
    ${field(uiText("upload.libraryManga"), titleSelect(`${prefix}-manga-select`, libraryMangaTitles(appState.library), manga), hint)}
    ${field(uiText("upload.mangaTitle"), textInput(`${prefix}-manga-title`, manga, SAMPLE_MANGA_TITLE))}
    ${field(uiText("upload.existingChapter"), titleSelect(`${prefix}-chapter-select`, libraryChapterTitles(appState.library, manga), chapter))}
    ${field(uiText("upload.chapterTitle"), textInput(`${prefix}-chapter-title`, chapter, "Chapter 1"))}`;
}

export interface TitleFieldHandlers {
  mangaChosen(value: string): void;
  mangaTyped(value: string): void;
  chapterChosen(value: string): void;
  chapterTyped(value: string): void;
}

export function bindTitleFields(root: HTMLElement, prefix: string, on: TitleFieldHandlers): void {
  const element = <T extends HTMLElement>(suffix: string) => root.querySelector<T>(`#${prefix}-${suffix}`);
  const mangaSelect = element<HTMLSelectElement>("manga-select");
  const mangaInput = element<HTMLInputElement>("manga-title");
  const chapterSelect = element<HTMLSelectElement>("chapter-select");
  const chapterInput = element<HTMLInputElement>("chapter-title");
  mangaSelect?.addEventListener("change", () => on.mangaChosen(mangaSelect.value));
  mangaInput?.addEventListener("input", () => on.mangaTyped(mangaInput.value));
  chapterSelect?.addEventListener("change", () => on.chapterChosen(chapterSelect.value));
  chapterInput?.addEventListener("input", () => on.chapterTyped(chapterInput.value));
}

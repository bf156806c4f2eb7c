// The sidebar beside every view: brand and tabs, chapter input, progress, page status,
// the translation, vision and view cards, and the notes.

import "./sidebar.css";
import { uiText } from "../core/app";
import { appState } from "../core/state";
import { disabledAttr, escapeHtml } from "../core/html";
import type { ChapterMeta } from "../core/records";
import type { ViewModule } from "../core/ui_module";
import { OUTCOME_LABEL_KEYS, progressView, type ProgressView } from "./progress_view";
import { tokenLine } from "./token_line";
import { translationControlsMarkup, visionControlsMarkup } from "../settings/quick_controls";
import { visionCardMarkup } from "../vision/vision_card";

const NOTES_SHOWN = 5;

/** The progress bar's last drawn percentage: a new bar starts there and eases to its own. */
let drawnPercent: number | null = null;

function tab(view: string, key: string, wide = false): string {
  const classes = ["tab", wide ? "tab-wide" : "", appState.view === view ? "active" : ""].filter(Boolean).join(" ");
  return `<button class="${classes}" data-action="view-${view}">${uiText(key)}</button>`;
}

function brandAndTabs(): string {
  return `
    <header class="brand"><h1>Panelwright</h1></header>
    <nav class="view-tabs">
      ${tab("reader", "nav.reader", true)}
      <div class="tab-row">${tab("library", "nav.library")}${tab("manual", "nav.manual")}${tab("settings", "nav.settings")}</div>
    </nav>`;
}

function chapterInput(): string {
  return `
    <section class="panel chapter-input">
      <label class="panel-label" for="url-input">${uiText("sidebar.urlUpload")}</label>
      <textarea id="url-input" rows="3" placeholder="www.....">${escapeHtml(appState.url)}</textarea>
      <button class="secondary full" data-action="open-upload-modal">${uiText("sidebar.uploadFile")}</button>
    </section>`;
}

function tokenParagraph(line: string): string {
  return line ? `<p class="token-line">${escapeHtml(line)}</p>` : "";
}

function finishedLine(view: ProgressView): string {
  const failed = view.failed > 0 ? ` · ${view.failed} ${uiText("sidebar.failed")}` : "";
  return `${view.done}/${view.total} ${uiText("sidebar.finished")}${failed}`;
}

function stageText(view: ProgressView): string {
  return view.outcome ? uiText(OUTCOME_LABEL_KEYS[view.outcome]) : escapeHtml(view.stageLabel);
}

function progressPanel(): string {
  const view = progressView(appState);
  const classes = [
    "progress-panel",
    view.active ? "is-active" : "",
    view.indeterminate ? "is-indeterminate" : "",
    view.outcome ? `outcome-${view.outcome}` : "",
  ];
  return `
    <section class="${classes.filter(Boolean).join(" ")}">
      <div class="progress-row progress-head"><strong>${escapeHtml(view.pageLabel)}</strong><span>${view.percent}%</span></div>
      <div class="progress-row"><span class="stage-label"><i class="stage-dot"></i>${stageText(view)}</span>
        <span class="finished-count">${finishedLine(view)}</span></div>
      <div class="progress-bar"><div class="progress-fill" style="width: ${drawnPercent ?? view.percent}%" data-percent="${view.percent}"></div><div class="progress-failed" style="width: ${view.failedPercent}%"></div></div>
      ${tokenParagraph(tokenLine(appState.currentChapter?.token_usage))}
      <p class="progress-message">${escapeHtml(view.message)}</p>
    </section>`;
}

function pageStatusLine(chapter: ChapterMeta): string {
  const page = chapter.pages[appState.selectedPage];
  if (!page) return `<p class="page-status-line">${uiText("sidebar.noPageLoaded")}</p>`;
  let line = `Status: ${page.status}`;
  if (page.review_count) line += ` · ${page.review_count} review`;
  if (page.warning_count) line += ` · ${page.warning_count} warning`;
  return `<p class="page-status-line">${escapeHtml(line)}</p>${tokenParagraph(tokenLine(page.token_usage))}${
    page.error ? `<p class="error-line">${escapeHtml(page.error)}</p>` : ""
  }`;
}

function pageStatusPanel(): string {
  const chapter = appState.currentChapter;
  if (!chapter) return "";
  return `
    <section class="panel page-status">
      <span class="pill">Page ${appState.selectedPage + 1} / ${escapeHtml(chapter.page_count)}</span>
      ${pageStatusLine(chapter)}
    </section>`;
}

function translationCard(): string {
  const running = appState.isRunning;
  const stopOrClear = running
    ? `<button class="danger" data-action="stop">${uiText("reader.stop")}</button>`
    : `<button data-action="clear-reader">${uiText("reader.clear")}</button>`;
  const tools = appState.currentChapter
    ? `<div class="tool-row">
        <button class="secondary" data-action="retry-page"${disabledAttr(running)}>${uiText("reader.retryPage")}</button>
        <button class="secondary" data-action="retry-all"${disabledAttr(running)}>${uiText("reader.retryAll")}</button>
        <button class="secondary" data-action="resume-unfinished"${disabledAttr(running)}>${uiText("reader.resume")}</button>
        <button class="secondary" data-action="repair-page"${disabledAttr(running)}>${uiText("reader.repairPage")}</button>
      </div>`
    : "";
  return `
    <section class="card translation-card">
      <p class="panel-label">${uiText("reader.translationCard")}</p>
      ${translationControlsMarkup()}
      <div class="button-row">
        <button class="primary" data-action="start"${disabledAttr(running)}>${uiText("reader.start")}</button>
        ${stopOrClear}
      </div>
      ${tools}
    </section>`;
}

function visionCard(): string {
  return `
    <section class="card vision-card">
      <p class="panel-label">${uiText("reader.visionCard")}</p>
      ${visionControlsMarkup()}
      ${visionCardMarkup()}
    </section>`;
}

function viewCard(): string {
  const fit = (mode: "height" | "width", key: string) =>
    `<button class="${appState.fitMode === mode ? "primary" : "secondary"}" data-action="fit-${mode}">${uiText(key)}</button>`;
  return `
    <section class="card view-card">
      <p class="panel-label">${uiText("reader.viewCard")}</p>
      <div class="button-row">${fit("height", "reader.fitHeight")}${fit("width", "reader.fitWidth")}</div>
    </section>`;
}

function notesPanel(): string {
  const lines = appState.log.slice(0, NOTES_SHOWN).map((line) => `<p>${escapeHtml(line)}</p>`);
  return `
    <section class="card notes-panel">
      <p class="panel-label">${uiText("reader.aiNotes")}</p>
      ${lines.join("")}
    </section>`;
}

function bindUrlInput(root: HTMLElement): void {
  const input = root.querySelector<HTMLTextAreaElement>("#url-input");
  input?.addEventListener("input", () => {
    appState.url = input.value;
  });
}

function easeProgressFill(root: HTMLElement): void {
  const fill = root.querySelector<HTMLElement>(".progress-fill");
  if (!fill) return;
  const percent = Number(fill.dataset.percent);
  drawnPercent = percent;
  if (fill.style.width === `${percent}%`) return;
  void fill.offsetWidth; // the old width must be laid out for the transition to start from it
  fill.style.width = `${percent}%`;
}

export const sidebar: ViewModule = {
  render: () => `
    <aside class="sidebar">
      ${brandAndTabs()}
      ${chapterInput()}
      ${progressPanel()}
      ${pageStatusPanel()}
      ${translationCard()}
      ${visionCard()}
      ${viewCard()}
      ${notesPanel()}
    </aside>`,
  bindControls: (root) => {
    bindUrlInput(root);
    easeProgressFill(root);
  },
};

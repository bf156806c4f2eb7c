// The reader: the page image with its arrows, and the page strip.

import "./reader_view.css";
import { setState, uiText } from "../core/app";
import { appState } from "../core/state";
import { disabledAttr, escapeHtml } from "../core/html";
import type { ChapterMeta, MangaPage } from "../core/records";
import { scrollAtRender, scrollMemory } from "../core/scroll_memory";
import type { ViewModule } from "../core/ui_module";
import { progressView } from "./progress_view";
import { loadPageImage, stepPage, stepTarget } from "./page_navigation";
import { visionOverlayMarkup } from "../vision/vision_card";
import { pageImageLoaded, pageImageUrlFailed, releaseShownImage } from "./page_image_url";

const MANUAL_MISSING_TIP = "Missing compact manual translation";

/** Width / height of the image shown last, so a re-render draws its frame at once. */
let lastAspect: { image: string; aspect: number } | null = null;

function aspectStyle(image: string): string {
  const aspect = lastAspect?.image === image ? lastAspect.aspect : NaN;
  return Number.isFinite(aspect) && aspect > 0 ? ` style="--page-aspect: ${aspect}"` : "";
}

function watchPageImage(root: HTMLElement): void {
  const image = root.querySelector<HTMLImageElement>(".page-image");
  const frame = image?.parentElement;
  const source = appState.currentImage;
  if (!image || !frame || !source) return;
  image.addEventListener("error", () => {
    if (!image.isConnected || !image.src.startsWith("blob:")) return;
    const dataUrl = pageImageUrlFailed();
    if (dataUrl) setState({ currentImage: dataUrl });
  });
  const record = () => {
    if (!image.naturalWidth || !image.naturalHeight) return;
    if (image.src.startsWith("blob:")) pageImageLoaded();
    const aspect = image.naturalWidth / image.naturalHeight;
    lastAspect = { image: source, aspect };
    frame.style.setProperty("--page-aspect", String(aspect));
  };
  if (image.complete) record();
  else image.addEventListener("load", record, { once: true });
}

/** The page image element on screen. */
let shownImage: HTMLImageElement | null = null;

/**
 * An image element a redraw took off the page lets go of its source, so that its decoded pixels
 * can be dropped now rather than whenever the element is collected.
 */
function releaseReplacedImage(root: HTMLElement): void {
  const image = root.querySelector<HTMLImageElement>(".page-image");
  if (shownImage && shownImage !== image && !shownImage.isConnected) {
    shownImage.removeAttribute("src");
    shownImage = null;
  }
  if (image) shownImage = image;
}

/** The page the strip last scrolled to, so that a redraw on the same page leaves the user's scroll alone. */
let followedPage: string | null = null;

/** Scrolls the page strip so that the current page's chip is in view, once per page shown. */
function followCurrentPage(root: HTMLElement): void {
  const strip = root.querySelector<HTMLElement>(".page-strip");
  const chip = strip?.querySelector<HTMLElement>(".page-chip.active");
  const page = `${appState.currentChapter?.chapter_id}:${appState.selectedPage}`;
  if (!strip || !chip || page === followedPage) return;
  followedPage = page;
  const start = chip.getBoundingClientRect().left - strip.getBoundingClientRect().left;
  const end = start + chip.offsetWidth;
  const left = scrollMemory.get(".page-strip")?.left ?? 0;
  if (start >= left && end <= left + strip.clientWidth) return;
  scrollAtRender(".page-strip", { top: 0, left: Math.max(0, start - (strip.clientWidth - chip.offsetWidth) / 2) });
}

function chipTitle(page: MangaPage): string {
  const base = page.manual_translation_missing ? MANUAL_MISSING_TIP : String(page.status);
  return page.error ? `${base}: ${page.error}` : base;
}

function pageChip(page: MangaPage, runningPage: number | null): string {
  const classes = ["page-chip", String(page.status)];
  if (page.index === appState.selectedPage) classes.push("active");
  if (page.index === runningPage) classes.push("running");
  if (page.manual_translation_missing) classes.push("manual-missing");
  return `<button class="${escapeHtml(classes.join(" "))}" data-action="select-page" data-page="${escapeHtml(
    page.index,
  )}" title="${escapeHtml(chipTitle(page))}">${escapeHtml(page.index + 1)}</button>`;
}

/** The strip last drawn and what it shows: most redraws (progress events) leave all of it as it was. */
let drawnStrip: { from: readonly unknown[]; markup: string } | null = null;

function pageStrip(chapter: ChapterMeta): string {
  const runningPage = progressView(appState).runningPage;
  const from = [chapter.pages, appState.selectedPage, runningPage];
  if (drawnStrip?.from.every((value, i) => value === from[i])) return drawnStrip.markup;
  const markup = `<nav class="page-strip" aria-label="Pages">${chapter.pages.map((page) => pageChip(page, runningPage)).join("")}</nav>`;
  drawnStrip = { from, markup };
  return markup;
}

function pageContent(): string {
  const image = appState.currentImage;
  if (!image) {
    releaseShownImage();
    return `<p class="reader-empty">${uiText("reader.empty")}</p>`;
  }
  return `<div class="page-frame"${aspectStyle(image)}><img class="page-image" src="${escapeHtml(image)}" alt="Translated manga page">${visionOverlayMarkup()}</div>`;
}

function arrows(): string {
  if (!appState.currentChapter) return "";
  return `
    <button class="page-arrow prev" data-action="prev-page" aria-label="Previous page"${disabledAttr(stepTarget(-1) === null)}>‹</button>
    <button class="page-arrow next" data-action="next-page" aria-label="Next page"${disabledAttr(stepTarget(1) === null)}>›</button>`;
}

export const readerView: ViewModule = {
  render: () => {
    const chapter = appState.currentChapter;
    return `
    <main class="workspace reader-workspace">
      <div class="reader-stage">
        <section class="reader-surface fit-${appState.fitMode === "width" ? "width" : "height"}">${pageContent()}</section>
        ${arrows()}
      </div>
      ${chapter ? pageStrip(chapter) : ""}
    </main>`;
  },
  bindControls: (root) => {
    releaseReplacedImage(root);
    watchPageImage(root);
    followCurrentPage(root);
  },
  actions: {
    "prev-page": () => stepPage(-1),
    "next-page": () => stepPage(1),
    "select-page": async ({ page }) => {
      const chapter = appState.currentChapter;
      const index = Number(page);
      if (page === undefined || page === "" || !chapter || !Number.isInteger(index)) return;
      await loadPageImage(chapter.chapter_id, index, true);
    },
  },
};

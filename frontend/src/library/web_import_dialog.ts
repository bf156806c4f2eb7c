// Web-import dialog: a new chapter from the images of any web page, titled from guesses made
// from its address; the chapter is processed at once.

import "./library.css";
import { addLog, callCommand, failureText } from "../core/commands";
import { setState, uiText } from "../core/app";
import { closedWebImportDialog } from "../core/dialog_state";
import { updateDialog } from "../core/dialog_update";
import { partChangedInPlace } from "../core/page_parts";
import { appState } from "../core/state";
import { disabledAttr, escapeHtml, isolate } from "../core/html";
import type { ChapterMeta } from "../core/records";
import type { DialogModule } from "../core/ui_module";
import { refreshLibrary } from "../core/library_refresh";
import { runPageQueue } from "../reader/page_queue";
import { beginJob, guardJob } from "../reader/job_lifecycle";
import { jobTargetLanguage } from "../settings/target_language";
import { showImportedChapter } from "./imported_chapter";
import { guessImportTitles } from "./import_titles";
import { isDuplicateImport, libraryMangaTitles } from "./library_titles";
import { bindTitleFields, titleFieldsMarkup } from "./title_fields";
import { dialogFooterMarkup, showDialogError } from "./dialog_error";

function isDuplicate(): boolean {
  return isDuplicateImport(appState.library, appState.webImport.mangaTitle, appState.webImport.chapterTitle);
}

export async function openWebImportDialog(url: string): Promise<void> {
  await refreshLibrary();
  const guess = guessImportTitles(url, libraryMangaTitles(appState.library));
  setState({
    webImport: {
      ...closedWebImportDialog(),
      open: true,
      url,
      mangaTitle: guess.mangaTitle,
      chapterTitle: guess.chapterTitle,
      matchHint: guess.matched ? uiText("webImport.matched") : "",
    },
    status: uiText("webImport.statusReady"),
  });
}

function closeWebImportDialog(): void {
  if (!appState.webImport.isProcessing) setState({ webImport: closedWebImportDialog() });
}

function validationFailure(manga: string, chapter: string): string | null {
  if (!manga) return uiText("webImport.noMangaTitle");
  if (!chapter) return uiText("webImport.noChapterTitle");
  if (isDuplicate()) return uiText("webImport.duplicateChapter");
  return null;
}

/** The chapter record, with how many of the page's images could not be fetched and were left out. */
type WebImportReply = ChapterMeta & { skipped_images?: number };

function skippedImagesText(count: number): string {
  return count === 1 ? "1 image could not be fetched and was skipped." : `${count} images could not be fetched and were skipped.`;
}

export async function confirmWebImport(): Promise<void> {
  if (appState.webImport.isProcessing) return;
  const mangaTitle = appState.webImport.mangaTitle.trim();
  const chapterTitle = appState.webImport.chapterTitle.trim();
  const failure = validationFailure(mangaTitle, chapterTitle);
  if (failure) {
    updateDialog("webImport", { error: failure }, failure);
    return;
  }
  const url = appState.webImport.url;
  addLog(`Importing web chapter: ${isolate(url)}`);
  setState({ webImport: { ...appState.webImport, isProcessing: true, error: "" } });
  beginJob(uiText("webImport.importing"), null);
  let imported: WebImportReply;
  try {
    imported = await guardJob(() =>
      callCommand<WebImportReply>("import_web_chapter", { url, mangaTitle, chapterTitle, targetLanguage: jobTargetLanguage(appState) }),
    );
  } catch (failure) {
    // The dialog stays open with the error where the user is looking.
    updateDialog("webImport", { isProcessing: false, error: failureText(failure) });
    throw failure;
  }
  const { skipped_images: skipped, ...chapter } = imported;
  if (skipped) addLog(skippedImagesText(skipped));
  // The pages are translated even when the first image cannot be shown; its error is in the log.
  await showImportedChapter(chapter, { webImport: closedWebImportDialog() }, "Imported. Processing pages...").catch(() => {});
  await runPageQueue(chapter, "all");
}

function errorText(): string {
  return appState.webImport.error || (isDuplicate() ? uiText("webImport.duplicateChapter") : "");
}

function nextDisabled(): boolean {
  return appState.webImport.isProcessing || isDuplicate();
}

/** After typing (which does not re-render): the error line and Next follow the titles in place. */
function updateChecks(root: HTMLElement): void {
  const next = root.querySelector<HTMLButtonElement>('[data-action="confirm-web-import"]');
  showDialogError(root, errorText());
  if (next) next.disabled = nextDisabled();
  partChangedInPlace(root);
}

function render(): string {
  const { isProcessing: busy, mangaTitle, chapterTitle, matchHint, url } = appState.webImport;
  return `
    <div class="modal-backdrop" data-action="close-web-import-modal">
      <section class="modal import-modal" role="dialog" aria-label="Import from Web URL">
        <div class="modal-head">
          <div><p class="eyebrow">${uiText("webImport.eyebrow")}</p><h2>${uiText("webImport.title")}</h2></div>
          <button class="secondary" data-action="close-web-import-modal"${disabledAttr(busy)}>${uiText("common.close")}</button>
        </div>
        <p class="field-help">${uiText("webImport.help")}</p>
        ${titleFieldsMarkup("web-import", mangaTitle, chapterTitle, matchHint)}
        <div class="field"><label>URL</label><p class="plain-value">${escapeHtml(url)}</p></div>
        ${dialogFooterMarkup(
          errorText(),
          `<button class="secondary" data-action="close-web-import-modal"${disabledAttr(busy)}>${uiText("common.cancel")}</button>
          <button class="primary" data-action="confirm-web-import"${disabledAttr(nextDisabled())}>${uiText(
            busy ? "webImport.importing" : "common.next",
          )}</button>`,
        )}
      </section>
    </div>`;
}

function bindFields(root: HTMLElement): void {
  bindTitleFields(root, "web-import", {
    mangaChosen: (value) =>
      updateDialog("webImport", { mangaTitle: value, matchHint: value ? uiText("webImport.matched") : "", error: "" }),
    mangaTyped: (value) => {
      Object.assign(appState.webImport, { mangaTitle: value, matchHint: "", error: "" });
      updateChecks(root);
    },
    chapterChosen: (value) => updateDialog("webImport", { chapterTitle: value, error: "" }),
    chapterTyped: (value) => {
      Object.assign(appState.webImport, { chapterTitle: value, error: "" });
      updateChecks(root);
    },
  });
}

export const webImportDialog: DialogModule = {
  isOpen: () => appState.webImport.open,
  render,
  actions: {
    "close-web-import-modal": closeWebImportDialog,
    "confirm-web-import": confirmWebImport,
  },
  bindControls: bindFields,
};

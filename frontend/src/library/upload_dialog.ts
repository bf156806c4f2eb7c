// Upload dialog: a new chapter from image files picked with the system file chooser. The
// chapter is opened in the reader unprocessed.

import "./library.css";
import { addLog, callCommand, failureText } from "../core/commands";
import { setState, uiText } from "../core/app";
import { closedUploadDialog } from "../core/dialog_state";
import { updateDialog } from "../core/dialog_update";
import { appState } from "../core/state";
import { disabledAttr, escapeHtml, isolate } from "../core/html";
import type { ChapterMeta } from "../core/records";
import type { DialogModule } from "../core/ui_module";
import { refreshLibrary } from "../core/library_refresh";
import { jobTargetLanguage } from "../settings/target_language";
import { showImportedChapter } from "./imported_chapter";
import { libraryChapterTitles } from "./library_titles";
import { bindTitleFields, titleFieldsMarkup } from "./title_fields";
import { dialogFooterMarkup, showDialogError } from "./dialog_error";

/** The text after the last slash or backslash. */
export function baseName(path: string): string {
  return path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
}

async function openUploadDialog(): Promise<void> {
  await refreshLibrary();
  const chapterTitle = appState.upload.chapterTitle || "Chapter 1";
  updateDialog("upload", { open: true, chapterTitle, selectedFilePaths: [], isProcessing: false, error: "" }, "Choose manga image files.");
}

function closeUploadDialog(): void {
  if (!appState.upload.isProcessing) setState({ upload: closedUploadDialog() });
}

/** A failed command: the error stays in the open dialog, and the failure goes on. */
async function shownInDialog<T>(command: Promise<T>): Promise<T> {
  try {
    return await command;
  } catch (failure) {
    updateDialog("upload", { isProcessing: false, error: failureText(failure) });
    throw failure;
  }
}

async function chooseFiles(): Promise<void> {
  const paths = await shownInDialog(callCommand<string[]>("choose_upload_files"));
  if (!paths || paths.length === 0) {
    setState({ status: "No upload files selected." });
    return;
  }
  updateDialog("upload", { selectedFilePaths: paths, error: "" }, `${paths.length} upload files selected.`);
}

function validationFailure(manga: string, chapter: string): string | null {
  if (!manga) return uiText("upload.noMangaTitle");
  if (!chapter) return uiText("upload.noChapterTitle");
  if (appState.upload.selectedFilePaths.length === 0) return uiText("upload.noImageFiles");
  return null;
}

export async function confirmUpload(): Promise<void> {
  if (appState.upload.isProcessing) return;
  const mangaTitle = appState.upload.mangaTitle.trim();
  const chapterTitle = appState.upload.chapterTitle.trim();
  const failure = validationFailure(mangaTitle, chapterTitle);
  if (failure) {
    updateDialog("upload", { error: failure }, failure);
    return;
  }
  const filePaths = [...appState.upload.selectedFilePaths];
  addLog(`Uploading ${filePaths.length} files.`);
  updateDialog("upload", { isProcessing: true, error: "" }, "Uploading files...");
  const chapter = await shownInDialog(
    callCommand<ChapterMeta>("upload_files", { mangaTitle, chapterTitle, filePaths, targetLanguage: jobTargetLanguage(appState) }),
  );
  await showImportedChapter(chapter, { upload: closedUploadDialog() }, `Uploaded ${isolate(chapter.title)}. Press Start to translate.`);
  await refreshLibrary();
}

function fileList(): string {
  const paths = appState.upload.selectedFilePaths;
  if (paths.length === 0) return `<p class="field-help">${uiText("upload.noFiles")}</p>`;
  const items = paths.map((path) => `<li title="${escapeHtml(path)}">${escapeHtml(baseName(path))}</li>`);
  return `<ul class="file-list">${items.join("")}</ul>`;
}

function render(): string {
  const { isProcessing: busy, mangaTitle, chapterTitle, selectedFilePaths } = appState.upload;
  const count = selectedFilePaths.length;
  return `
    <div class="modal-backdrop" data-action="close-upload-modal">
      <section class="modal import-modal" role="dialog" aria-label="Upload files">
        <div class="modal-head">
          <div><p class="eyebrow">${uiText("upload.eyebrow")}</p><h2>${uiText("upload.title")}</h2></div>
          <button class="secondary" data-action="close-upload-modal"${disabledAttr(busy)}>${uiText("common.close")}</button>
        </div>
        <p class="field-help">${uiText("upload.help")}</p>
        ${titleFieldsMarkup("upload", mangaTitle, chapterTitle)}
        <div class="field">
          <label>${uiText("upload.files")}</label>
          <div class="file-row">
            <button class="secondary" data-action="choose-upload-files"${disabledAttr(busy)}>${uiText("upload.chooseFiles")}</button>
            <span class="file-count">${count} ${uiText("common.selected")}</span>
          </div>
          ${fileList()}
        </div>
        ${dialogFooterMarkup(
          appState.upload.error,
          `<button class="secondary" data-action="close-upload-modal"${disabledAttr(busy)}>${uiText("common.cancel")}</button>
          <button class="primary" data-action="confirm-upload">${uiText(busy ? "upload.uploading" : "upload.upload")}</button>`,
        )}
      </section>
    </div>`;
}

function bindFields(root: HTMLElement): void {
  bindTitleFields(root, "upload", {
    mangaChosen: (value) => {
      const first = libraryChapterTitles(appState.library, value)[0];
      updateDialog("upload", { mangaTitle: value, chapterTitle: first ?? appState.upload.chapterTitle, error: "" });
    },
    mangaTyped: (value) => {
      Object.assign(appState.upload, { mangaTitle: value, error: "" });
      showDialogError(root, "");
    },
    chapterChosen: (value) => updateDialog("upload", { chapterTitle: value, error: "" }),
    chapterTyped: (value) => {
      Object.assign(appState.upload, { chapterTitle: value, error: "" });
      showDialogError(root, "");
    },
  });
}

export const uploadDialog: DialogModule = {
  isOpen: () => appState.upload.open,
  render,
  actions: {
    "open-upload-modal": openUploadDialog,
    "close-upload-modal": closeUploadDialog,
    "choose-upload-files": chooseFiles,
    "confirm-upload": confirmUpload,
  },
  bindControls: bindFields,
};

// Upload dialog: a new chapter from image files picked with the system file chooser. The
// chapter is opened in the reader unprocessed.

import "./library.css";
import { addLog, callCommand } from "../core/commands";
import { setState, uiText } from "../core/app";
import { appState } from "../core/state";
import { disabledAttr, escapeHtml } from "../core/html";
import type { ChapterMeta } from "../core/records";
import type { DialogModule } from "../core/ui_module";
import { refreshLibrary } from "../reader/library_refresh";
import { jobTargetLanguage } from "../reader/target_language";
import { showImportedChapter } from "./imported_chapter";
import { libraryChapterTitles } from "./library_titles";
import { bindTitleFields, titleFieldsMarkup } from "./title_fields";

export const NO_MANGA_TITLE = "ใส่ชื่อเรื่องก่อนอัปโหลดค่ะ";
export const NO_CHAPTER_TITLE = "ใส่ชื่อตอนก่อนอัปโหลดค่ะ";
export const NO_FILES = "เลือกไฟล์รูป PNG/JPG/WebP ก่อนอัปโหลดค่ะ";

const CLOSED = {
  uploadModalOpen: false,
  uploadMangaTitle: "",
  uploadChapterTitle: "",
  uploadSelectedFilePaths: [] as string[],
  uploadIsProcessing: false,
};

/** The text after the last slash or backslash. */
export function baseName(path: string): string {
  return path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
}

async function openUploadDialog(): Promise<void> {
  await refreshLibrary();
  setState({
    uploadModalOpen: true,
    uploadChapterTitle: appState.uploadChapterTitle || "Chapter 1",
    uploadSelectedFilePaths: [],
    uploadIsProcessing: false,
    status: "Choose manga image files.",
  });
}

function closeUploadDialog(): void {
  if (!appState.uploadIsProcessing) setState({ ...CLOSED });
}

async function chooseFiles(): Promise<void> {
  const paths = await callCommand<string[]>("choose_upload_files");
  if (!paths || paths.length === 0) {
    setState({ status: "No upload files selected." });
    return;
  }
  setState({ uploadSelectedFilePaths: paths, status: `${paths.length} upload files selected.` });
}

function validationFailure(manga: string, chapter: string): string | null {
  if (!manga) return NO_MANGA_TITLE;
  if (!chapter) return NO_CHAPTER_TITLE;
  if (appState.uploadSelectedFilePaths.length === 0) return NO_FILES;
  return null;
}

export async function confirmUpload(): Promise<void> {
  if (appState.uploadIsProcessing) return;
  const mangaTitle = appState.uploadMangaTitle.trim();
  const chapterTitle = appState.uploadChapterTitle.trim();
  const failure = validationFailure(mangaTitle, chapterTitle);
  if (failure) {
    setState({ status: failure });
    return;
  }
  const filePaths = [...appState.uploadSelectedFilePaths];
  addLog(`Uploading ${filePaths.length} files.`);
  setState({ uploadIsProcessing: true, status: "Uploading files..." });
  let chapter: ChapterMeta;
  try {
    chapter = await callCommand<ChapterMeta>("upload_files", {
      mangaTitle,
      chapterTitle,
      filePaths,
      targetLanguage: jobTargetLanguage(appState),
    });
  } catch (error) {
    setState({ uploadIsProcessing: false });
    throw error;
  }
  await showImportedChapter(chapter, CLOSED, `Uploaded ${chapter.title}. Press Start to translate.`);
  await refreshLibrary();
}

function fileList(): string {
  const paths = appState.uploadSelectedFilePaths;
  if (paths.length === 0) return `<p class="field-help">${uiText("upload.noFiles")}</p>`;
  const items = paths.map((path) => `<li title="${escapeHtml(path)}">${escapeHtml(baseName(path))}</li>`);
  return `<ul class="file-list">${items.join("")}</ul>`;
}

function render(): string {
  const busy = appState.uploadIsProcessing;
  const count = appState.uploadSelectedFilePaths.length;
  return `
    <div class="modal-backdrop" data-action="close-upload-modal">
      <section class="modal import-modal" role="dialog" aria-label="Upload files">
        <div class="modal-head">
          <div><p class="eyebrow">${uiText("upload.eyebrow")}</p><h2>${uiText("upload.title")}</h2></div>
          <button class="secondary" data-action="close-upload-modal"${disabledAttr(busy)}>${uiText("common.close")}</button>
        </div>
        <p class="field-help">${uiText("upload.help")}</p>
        ${titleFieldsMarkup("upload", appState.uploadMangaTitle, appState.uploadChapterTitle)}
        <div class="field">
          <label>${uiText("upload.files")}</label>
          <div class="file-row">
            <button class="secondary" data-action="choose-upload-files"${disabledAttr(busy)}>${uiText("upload.chooseFiles")}</button>
            <span class="file-count">${count} ${uiText("common.selected")}</span>
          </div>
          ${fileList()}
        </div>
        <div class="modal-actions">
          <button class="secondary" data-action="close-upload-modal"${disabledAttr(busy)}>${uiText("common.cancel")}</button>
          <button class="primary" data-action="confirm-upload">${uiText(busy ? "upload.uploading" : "upload.upload")}</button>
        </div>
      </section>
    </div>`;
}

function bindFields(root: HTMLElement): void {
  bindTitleFields(root, "upload", {
    mangaChosen: (value) => {
      const first = libraryChapterTitles(appState.library, value)[0];
      setState({ uploadMangaTitle: value, uploadChapterTitle: first ?? appState.uploadChapterTitle });
    },
    mangaTyped: (value) => {
      appState.uploadMangaTitle = value;
    },
    chapterChosen: (value) => setState({ uploadChapterTitle: value }),
    chapterTyped: (value) => {
      appState.uploadChapterTitle = value;
    },
  });
}

export const uploadDialog: DialogModule = {
  isOpen: () => appState.uploadModalOpen,
  render,
  actions: {
    "open-upload-modal": openUploadDialog,
    "close-upload-modal": closeUploadDialog,
    "choose-upload-files": chooseFiles,
    "confirm-upload": confirmUpload,
  },
  bindControls: bindFields,
};

// Start, Stop, Clear and the single-page and whole-chapter reruns.

import { addLog, callCommand } from "../core/commands";
import { setState, uiText } from "../core/app";
import { appState, INITIAL_LOG_LINE } from "../core/state";
import type { ChapterMeta, ProcessPageResult } from "../core/records";
import type { UiModule } from "../core/ui_module";
import { isDirectChapterReference } from "./chapter_reference";
import { jobTargetLanguage } from "../settings/target_language";
import { loadPageImage } from "./page_navigation";
import { pageCommandArgs, runPageQueue, type QueueMode } from "./page_queue";
import { refreshLibrary } from "../core/library_refresh";
import { chapterClosedPatch, chapterOpenedPatch, replyShownPatch } from "./reader_state";
import { openWebImportDialog } from "../library/web_import_dialog";
import { beginJob, guardJob, jobFinishedPatch } from "./job_lifecycle";

export const MISSING_KEY_STATUS = "AI API key is missing. Save it in Settings first.";

/** Passes when the loaded settings report a key; otherwise sends the user to Settings. */
export function requireApiKey(): boolean {
  if (appState.settings?.has_api_key === true) return true;
  setState({ view: "settings", status: MISSING_KEY_STATUS });
  return false;
}

/** The address to fetch a new chapter from: none when the box holds the open chapter's own source, which Start continues. */
function newChapterAddress(): string {
  const text = appState.url.trim();
  return text === appState.currentChapter?.source_url ? "" : text;
}

export async function startJob(): Promise<void> {
  const text = newChapterAddress();
  if (!text && !appState.currentChapter) {
    setState({ status: uiText("reader.emptyInputGuard") });
    return;
  }
  if (!requireApiKey()) return;
  if (text && !isDirectChapterReference(text)) {
    await openWebImportDialog(text);
    return;
  }
  if (text) {
    addLog("Downloading chapter images.");
    beginJob("Downloading chapter...", null);
    await guardJob(() => downloadAndProcess(text));
    return;
  }
  addLog("Processing uploaded chapter images.");
  const chapter = appState.currentChapter as ChapterMeta;
  beginJob("Processing uploaded chapter...", chapter.chapter_id);
  await runPageQueue(chapter, "all");
}

async function downloadAndProcess(url: string): Promise<void> {
  const chapter = await callCommand<ChapterMeta>("download_chapter", { url, targetLanguage: jobTargetLanguage(appState) });
  setState({
    ...chapterOpenedPatch(chapter, 0),
    status: "Downloaded. Processing pages...",
  });
  // The pages are translated even when the first image cannot be shown; its error is in the log.
  await loadPageImage(chapter.chapter_id, 0, false).catch(() => {});
  await runPageQueue(chapter, "all");
}

async function runSinglePage(command: "process_page" | "repair_page", status: string, logLine?: string) {
  const chapter = appState.currentChapter;
  if (!chapter || !requireApiKey()) return;
  const pageIndex = appState.selectedPage;
  beginJob(status, chapter.chapter_id, [pageIndex]);
  if (logLine) addLog(logLine);
  await guardJob(async () => {
    const reply = await callCommand<ProcessPageResult>(command, pageCommandArgs(chapter.chapter_id, pageIndex));
    if (command === "repair_page") addLog(reply.message);
    setState({
      ...replyShownPatch(reply),
      ...jobFinishedPatch(reply.chapter),
      status: reply.message,
    });
  });
  await refreshLibrary();
}

export function retryPage(): Promise<void> {
  return runSinglePage("process_page", `Retrying page ${appState.selectedPage + 1}...`);
}

export function repairPage(): Promise<void> {
  const n = appState.selectedPage + 1;
  return runSinglePage("repair_page", `Repairing page ${n}...`, `Repairing page ${n}.`);
}

async function rerunChapter(mode: QueueMode, status: string): Promise<void> {
  const chapter = appState.currentChapter;
  if (!chapter || !requireApiKey()) return;
  beginJob(status, chapter.chapter_id);
  await runPageQueue(chapter, mode);
}

export function stopJob(): void {
  addLog("Stop requested.");
  setState({ stopRequested: true, status: "Stop requested. Waiting for current page to finish." });
}

export function clearReader(): void {
  appState.log = [INITIAL_LOG_LINE];
  setState({
    ...chapterClosedPatch(),
    view: "reader",
    url: "",
    stopRequested: false,
    taskProgress: null,
    job: null,
    status: "Ready",
  });
}

export const jobActions: UiModule = {
  actions: {
    start: startJob,
    stop: stopJob,
    "clear-reader": clearReader,
    "retry-page": retryPage,
    "repair-page": repairPage,
    "retry-all": () => rerunChapter("retry_all", "Retrying all pages..."),
    "resume-unfinished": () => rerunChapter("resume_unfinished", "Resuming unfinished pages..."),
  },
};

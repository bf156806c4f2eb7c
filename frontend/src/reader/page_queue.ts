// The job queue: a chapter's pages run through process_page one call at a time.

import { addLog, callCommand } from "../core/commands";
import { patchState, renderApp, setState, uiText } from "../core/app";
import { appState } from "../core/state";
import type { ChapterMeta, ProcessPageResult, TaskProgressEvent } from "../core/records";
import { finishedCounts } from "./progress_view";
import { queueReplyPatch } from "./reader_state";
import { refreshLibrary } from "../core/library_refresh";
import { failedJobPages } from "../core/job_run";
import { guardJob, jobEndedPatch, jobFinishedPatch, jobPagesPatch, pageAnsweredPatch } from "./job_lifecycle";
import { jobTargetLanguage } from "../settings/target_language";
import { temperatureOf } from "../settings/temperature";

export type QueueMode = "all" | "retry_all" | "resume_unfinished";

const COMPLETION_TEXT: Record<QueueMode, string> = {
  all: "Completed",
  retry_all: "Retry all completed",
  resume_unfinished: "Resume unfinished completed",
};

/** Arguments of process_page and repair_page, read afresh for every call. */
export function pageCommandArgs(chapterId: string, pageIndex: number): Record<string, unknown> {
  const draft = appState.settingsDraft;
  return {
    chapterId,
    pageIndex,
    targetLanguage: jobTargetLanguage(appState),
    temperature: temperatureOf(draft.temperature),
    thinkingLevel: draft.thinking_level,
  };
}

function queuedProgress(chapter: ChapterMeta, pageIndex: number, message: string): TaskProgressEvent {
  return {
    active: true,
    chapterId: chapter.chapter_id,
    pageIndex,
    pageCount: chapter.page_count,
    stage: "ocr",
    stageLabel: "Queued",
    pageWeightPercent: 0,
    overallPercent: finishedCounts(chapter).percent,
    indeterminate: true,
    message,
  };
}

/** The pages a queue of this mode visits: every page to retry all, else those not rendered. */
export function queuedPages(chapter: ChapterMeta, mode: QueueMode): number[] {
  return chapter.pages.filter((page) => mode === "retry_all" || page.status !== "rendered").map((page) => page.index);
}

function completionText(mode: QueueMode, failed: number): string {
  return failed > 0 ? `${COMPLETION_TEXT[mode]} · ${failed} ${uiText("sidebar.failed")}` : COMPLETION_TEXT[mode];
}

/** The caller has begun the job (job_lifecycle); whatever fails here ends it. */
export function runPageQueue(chapter: ChapterMeta, mode: QueueMode): Promise<void> {
  return guardJob(() => processQueue(chapter, mode));
}

async function processQueue(chapter: ChapterMeta, mode: QueueMode): Promise<void> {
  const visited = queuedPages(chapter, mode);
  setState(jobPagesPatch(chapter.chapter_id, visited));
  let latest = chapter;
  for (const page of chapter.pages) {
    if (appState.stopRequested) {
      addLog("Stop requested. Queue paused.");
      setState({ ...jobEndedPatch("stopped"), status: "Stopped after current page." });
      await refreshLibrary();
      return;
    }
    if (!visited.includes(page.index)) continue;
    const message = `Processing page ${page.index + 1} / ${latest.page_count}`;
    addLog(`Processing page ${page.index + 1}.`);
    patchState({ taskProgress: queuedProgress(latest, page.index, message), status: message });
    // The call leaves before the redraw, so the page's work starts while the window draws the
    // last reply (drawn only now) and this page's queued state.
    const call = callCommand<ProcessPageResult>("process_page", pageCommandArgs(latest.chapter_id, page.index));
    renderApp();
    const reply = await call;
    latest = reply.chapter;
    // Drawn with the next page's call, the stop or the end of the queue.
    patchState({ ...queueReplyPatch(reply), ...pageAnsweredPatch(page.index), status: reply.message });
  }
  const text = completionText(mode, appState.job ? failedJobPages(appState.job, latest) : 0);
  addLog(text);
  setState({ ...jobFinishedPatch(latest), status: text });
  await refreshLibrary();
}

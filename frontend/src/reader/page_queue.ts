// The job queue: a chapter's pages run through process_page one call at a time.

import { addLog, callCommand } from "../core/commands";
import { setState } from "../core/app";
import { appState } from "../core/state";
import type { ChapterMeta, ProcessPageResult, TaskProgressEvent } from "../core/records";
import { finishedCounts } from "./progress_view";
import { queueReplyPatch } from "./reader_state";
import { refreshLibrary } from "../core/library_refresh";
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

/** The caller has set isRunning, cleared stopRequested and taskProgress, and set its status. */
export async function runPageQueue(chapter: ChapterMeta, mode: QueueMode): Promise<void> {
  let latest = chapter;
  for (const page of chapter.pages) {
    if (appState.stopRequested) {
      addLog("Stop requested. Queue paused.");
      setState({ status: "Stopped after current page.", isRunning: false });
      await refreshLibrary();
      return;
    }
    if (mode !== "retry_all" && page.status === "rendered") continue;
    const message = `Processing page ${page.index + 1} / ${latest.page_count}`;
    addLog(`Processing page ${page.index + 1}.`);
    setState({ taskProgress: queuedProgress(latest, page.index, message), status: message });
    const reply = await callCommand<ProcessPageResult>("process_page", pageCommandArgs(latest.chapter_id, page.index));
    latest = reply.chapter;
    setState({ ...queueReplyPatch(reply), status: reply.message });
  }
  addLog(COMPLETION_TEXT[mode]);
  setState({ status: COMPLETION_TEXT[mode], isRunning: false });
  await refreshLibrary();
}

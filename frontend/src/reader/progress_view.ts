// What the progress panel shows, derived from the open chapter, the last progress payload and
// the job at every render. Rendered and failed pages are counted apart, and a page the running
// job has still to process counts as neither, so a rerun starts from its own zero.

import type { ChapterMeta } from "../core/records";
import type { AppState } from "../core/state";
import type { JobOutcome, JobRun } from "../core/job_run";

export interface FinishedCounts {
  /** Pages rendered. */
  done: number;
  failed: number;
  total: number;
  /** Share of the pages rendered. */
  percent: number;
}

export interface ProgressView extends FinishedCounts {
  /** Share of the pages failed, drawn beside the rendered share. */
  failedPercent: number;
  pageLabel: string;
  stageLabel: string;
  /** How the open chapter's last job ended, shown in place of the stage label; null while one runs. */
  outcome: JobOutcome | null;
  message: string;
  active: boolean;
  indeterminate: boolean;
  runningPage: number | null;
}

function share(count: number, total: number): number {
  return total > 0 ? Math.round((count / total) * 100) : 0;
}

export function finishedCounts(chapter: ChapterMeta | null, pendingPages: readonly number[] = []): FinishedCounts {
  if (!chapter) return { done: 0, failed: 0, total: 0, percent: 0 };
  const settled = chapter.pages.filter((page) => !pendingPages.includes(page.index));
  const done = settled.filter((page) => page.status === "rendered").length;
  const failed = settled.filter((page) => page.status === "failed").length;
  const total = chapter.page_count || chapter.pages.length;
  return { done, failed, total, percent: share(done, total) };
}

function clampPercent(value: number): number {
  const rounded = Math.round(Number.isFinite(value) ? value : 0);
  return Math.min(100, Math.max(0, rounded));
}

export const OUTCOME_LABEL_KEYS: Record<JobOutcome, string> = {
  completed: "progress.completed",
  completedWithFailures: "progress.completedWithFailures",
  stopped: "progress.stopped",
  interrupted: "progress.interrupted",
};

type ProgressInputs = Pick<AppState, "currentChapter" | "taskProgress" | "isRunning" | "status" | "job">;

/** The job of the open chapter, when there is one. */
function chapterJob(state: ProgressInputs): JobRun | null {
  const job = state.job;
  return job && state.currentChapter && job.chapterId === state.currentChapter.chapter_id ? job : null;
}

export function progressView(state: ProgressInputs): ProgressView {
  const chapter = state.currentChapter;
  const job = chapterJob(state);
  const pending = state.isRunning && job ? job.pendingPages : [];
  const counts = finishedCounts(chapter, pending);
  const failedPercent = Math.min(share(counts.failed, counts.total), 100 - counts.percent);
  const progress = state.taskProgress;
  if (state.isRunning && chapter && progress && progress.chapterId === chapter.chapter_id) {
    const total = progress.pageCount || counts.total;
    // The page in work adds its own share; a page that ended in an error adds nothing.
    const inWork = progress.stage === "error" ? 0 : clampPercent(progress.pageWeightPercent);
    return {
      ...counts,
      total,
      percent: total > 0 ? clampPercent((counts.done * 100 + inWork) / total) : 0,
      failedPercent,
      pageLabel: `Page ${progress.pageIndex + 1}/${total || "?"}`,
      stageLabel: progress.stageLabel || "Working",
      outcome: null,
      message: progress.message || state.status,
      active: progress.active,
      indeterminate: progress.indeterminate,
      runningPage: progress.active ? progress.pageIndex : null,
    };
  }
  return {
    ...counts,
    failedPercent,
    pageLabel: counts.total > 0 ? `${counts.done}/${counts.total} pages` : "No chapter",
    stageLabel: state.isRunning ? "Working" : "Ready",
    outcome: !state.isRunning && job ? job.outcome : null,
    message: state.status,
    active: state.isRunning,
    indeterminate: state.isRunning,
    runningPage: null,
  };
}

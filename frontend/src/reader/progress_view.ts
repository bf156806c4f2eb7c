// What the progress panel shows, derived from the open chapter, the last progress payload
// and the job state at every render.

import type { ChapterMeta } from "../core/records";
import type { AppState } from "../core/state";

export interface FinishedCounts {
  done: number;
  total: number;
  percent: number;
}

export interface ProgressView extends FinishedCounts {
  pageLabel: string;
  stageLabel: string;
  message: string;
  active: boolean;
  indeterminate: boolean;
  runningPage: number | null;
}

export function finishedCounts(chapter: ChapterMeta | null): FinishedCounts {
  if (!chapter) return { done: 0, total: 0, percent: 0 };
  const done = chapter.pages.filter((page) => page.status === "rendered" || page.status === "failed").length;
  const total = chapter.page_count || chapter.pages.length;
  const percent = total > 0 ? Math.round((done / total) * 100) : 0;
  return { done, total, percent };
}

function clampPercent(value: number): number {
  const rounded = Math.round(Number.isFinite(value) ? value : 0);
  return Math.min(100, Math.max(0, rounded));
}

type ProgressInputs = Pick<AppState, "currentChapter" | "taskProgress" | "isRunning" | "status">;

export function progressView(state: ProgressInputs): ProgressView {
  const chapter = state.currentChapter;
  const counts = finishedCounts(chapter);
  const progress = state.taskProgress;
  if (chapter && progress && progress.chapterId === chapter.chapter_id) {
    const total = progress.pageCount || counts.total;
    return {
      done: counts.done,
      total,
      percent: clampPercent(progress.overallPercent),
      pageLabel: `Page ${progress.pageIndex + 1}/${progress.pageCount || counts.total || "?"}`,
      stageLabel: progress.stageLabel || "Working",
      message: progress.message || state.status,
      active: progress.active && state.isRunning,
      indeterminate: progress.indeterminate && state.isRunning,
      runningPage: progress.active ? progress.pageIndex : null,
    };
  }
  return {
    ...counts,
    pageLabel: counts.total > 0 ? `${counts.done}/${counts.total} pages` : "No chapter",
    stageLabel: state.isRunning ? "Working" : "Ready",
    message: state.status,
    active: state.isRunning,
    indeterminate: state.isRunning,
    runningPage: null,
  };
}

// The running job's own record: which chapter it works on, which of its pages it still has to
// process, and how it ended. Progress counts and the library read it, so a page being redone
// counts as not finished yet, and a job that stopped or failed is not shown as a success.

import type { ChapterMeta } from "./records";

export type JobOutcome = "completed" | "completedWithFailures" | "stopped" | "interrupted";

export interface JobRun {
  /** Null until the chapter is known (a download under way). */
  chapterId: string | null;
  /** Every page the job processes, in order. */
  pages: number[];
  /** Pages not answered yet, the one in work included. */
  pendingPages: number[];
  /** Null while the job runs. */
  outcome: JobOutcome | null;
}

export function jobStarted(chapterId: string | null, pages: number[] = []): JobRun {
  return { chapterId, pages, pendingPages: [...pages], outcome: null };
}

export function pageAnswered(job: JobRun, pageIndex: number): JobRun {
  return { ...job, pendingPages: job.pendingPages.filter((page) => page !== pageIndex) };
}

/** The job's pages that the chapter record marks failed. */
export function failedJobPages(job: JobRun, chapter: ChapterMeta | null): number {
  if (!chapter || chapter.chapter_id !== job.chapterId) return 0;
  return job.pages.filter((index) => chapter.pages[index]?.status === "failed").length;
}

/** A job that ran to its end: completed, or completed with failed pages of its own. */
export function jobFinished(job: JobRun, chapter: ChapterMeta | null): JobRun {
  const outcome = failedJobPages(job, chapter) > 0 ? "completedWithFailures" : "completed";
  return { ...job, pendingPages: [], outcome };
}

export function jobEnded(job: JobRun, outcome: JobOutcome): JobRun {
  return { ...job, pendingPages: [], outcome };
}

/** Whether a job is running on the chapter right now. */
export function jobRunsOn(job: JobRun | null, chapterId: string): boolean {
  return job !== null && job.outcome === null && job.chapterId === chapterId;
}

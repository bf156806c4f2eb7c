// A job's running state begins and ends here only: a command that fails outside a job (a page
// image, an upload, a settings save) leaves a running job and its Stop button alone.

import { setState } from "../core/app";
import { appState, type AppState } from "../core/state";
import type { ChapterMeta } from "../core/records";
import { jobEnded, jobFinished, jobStarted, pageAnswered, type JobOutcome } from "../core/job_run";

export function beginJob(status: string, chapterId: string | null, pages: number[] = []): void {
  setState({ isRunning: true, stopRequested: false, taskProgress: null, status, job: jobStarted(chapterId, pages) });
}

/** The job now knows its chapter and the pages it will process. */
export function jobPagesPatch(chapterId: string, pages: number[]): Partial<AppState> {
  return { job: jobStarted(chapterId, pages) };
}

export function pageAnsweredPatch(pageIndex: number): Partial<AppState> {
  return appState.job ? { job: pageAnswered(appState.job, pageIndex) } : {};
}

/** The job ran to its end; whether its pages failed is read from the latest record. */
export function jobFinishedPatch(chapter: ChapterMeta): Partial<AppState> {
  return { isRunning: false, ...(appState.job ? { job: jobFinished(appState.job, chapter) } : {}) };
}

export function jobEndedPatch(outcome: JobOutcome): Partial<AppState> {
  return { isRunning: false, ...(appState.job ? { job: jobEnded(appState.job, outcome) } : {}) };
}

/** Runs a job's steps: whichever of them fails, the job ends with it, and the failure goes on. */
export async function guardJob<T>(steps: () => Promise<T>): Promise<T> {
  try {
    return await steps();
  } catch (failure) {
    if (appState.isRunning) setState(jobEndedPatch("interrupted"));
    throw failure;
  }
}

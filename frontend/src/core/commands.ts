// Every command call goes through callCommand; the activity log and the in-place status line.

import { invoke } from "../bridge";
import { appState } from "./state";
import { setState } from "./app";
import { partChangedInPlace } from "./page_parts";

export const LOG_LIMIT = 8;

export function failureText(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

export async function callCommand<T>(name: string, args?: Record<string, unknown>): Promise<T> {
  try {
    return await invoke<T>(name, args ?? {});
  } catch (failure) {
    const message = failureText(failure);
    addLog(message);
    // The running state is the job's own to end (job_lifecycle): a failed page image or
    // upload during a queue must not drop its Stop button.
    setState({ status: message });
    throw failure;
  }
}

/** Puts a time-stamped line in front of the log, keeping the newest eight; does not render. */
export function addLog(text: string): void {
  const line = `${new Date().toLocaleTimeString()} - ${text}`;
  appState.log = [line, ...appState.log].slice(0, LOG_LIMIT);
}

/** Sets the status and replaces the status line's text in place, without a render. */
export function setStatusText(text: string): void {
  appState.status = text;
  const element = document.querySelector(".progress-message");
  if (!element) return;
  element.textContent = text;
  partChangedInPlace(element);
}

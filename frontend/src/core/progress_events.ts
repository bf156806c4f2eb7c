// "task-progress" events: shown unless they belong to another chapter than the open one.

import { listen } from "../bridge";
import type { TaskProgressEvent } from "./records";
import { appState, type AppState } from "./state";
import { setState } from "./app";

export const TASK_PROGRESS_EVENT = "task-progress";

export function taskProgressPatch(state: AppState, payload: TaskProgressEvent): Partial<AppState> {
  if (state.currentChapter && payload.chapterId !== state.currentChapter.chapter_id) return {};
  return { taskProgress: payload, status: payload.message || state.status };
}

export function listenTaskProgress(): () => void {
  return listen<TaskProgressEvent>(TASK_PROGRESS_EVENT, ({ payload }) => {
    const patch = taskProgressPatch(appState, payload);
    if (Object.keys(patch).length > 0) setState(patch);
  });
}

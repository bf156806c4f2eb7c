// Changing some fields of one dialog's slice, with the status line beside them when given.

import { setState } from "./app";
import { appState, type AppState } from "./state";

type DialogKey = "upload" | "webImport" | "modelManager";

export function updateDialog<K extends DialogKey>(key: K, change: Partial<AppState[K]>, status?: string): void {
  const patch: Partial<AppState> = { [key]: { ...appState[key], ...change } };
  setState(status === undefined ? patch : { ...patch, status });
}

// Start-up: render the empty reader, subscribe to progress, then load settings and library.

import { installUi, renderApp } from "./core/app";
import { listenForActions } from "./core/dispatch";
import { updateFitHeight } from "./core/fit_height";
import { refreshLibrary } from "./core/library_refresh";
import { stopMarkClock } from "./core/mark_clock";
import { listenTaskProgress } from "./core/progress_events";
import type { UiRegistry } from "./core/ui_module";
import { handleArrowKey } from "./reader/keyboard";
import { handleDialogKey } from "./core/dialog_keys";
import { handleVisionEscape } from "./vision/vision_keys";
import { loadSettings } from "./settings/load_settings";

/** Returns a function that detaches the document and window listeners and stops the marks' clock (for tests). */
export function startApp(ui: UiRegistry): () => void {
  const root = document.getElementById("app");
  if (!root) throw new Error("App root missing");
  installUi(ui);
  const stopActions = listenForActions(root);
  // The dialog's keys first: Escape closes the dialog before it could end vision mode.
  const keyHandlers = [handleDialogKey, handleVisionEscape, handleArrowKey];
  for (const handler of keyHandlers) document.addEventListener("keydown", handler);
  window.addEventListener("resize", updateFitHeight);
  renderApp();
  let unlisten = () => {};
  try {
    unlisten = listenTaskProgress();
  } catch {
    // Without the subscription the progress panel just gets no live updates.
  }
  void loadSettings().catch(() => {});
  void refreshLibrary().catch(() => {});
  return () => {
    unlisten();
    stopActions();
    for (const handler of keyHandlers) document.removeEventListener("keydown", handler);
    window.removeEventListener("resize", updateFitHeight);
    stopMarkClock();
  };
}

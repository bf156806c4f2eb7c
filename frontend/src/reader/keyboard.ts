// Left and Right arrow keys turn the reader's pages.

import { appState } from "../core/state";
import { stepPage } from "./page_navigation";
import { openDialog } from "../core/dialog_focus";

function isTextEntry(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  const tag = target.tagName;
  return tag === "INPUT" || tag === "TEXTAREA" || tag === "SELECT" || target.isContentEditable;
}

export function handleArrowKey(event: KeyboardEvent): void {
  if (isTextEntry(event.target) || appState.view !== "reader" || !appState.currentChapter || openDialog()) return;
  const step = event.key === "ArrowLeft" ? -1 : event.key === "ArrowRight" ? 1 : 0;
  if (step === 0) return;
  event.preventDefault();
  void stepPage(step).catch(() => {});
}

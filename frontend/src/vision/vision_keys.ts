// Escape leaves vision-fix mode, unless it has just closed a dialog.

import { appState } from "../core/state";
import { cancelVisionMode } from "./vision_mode";

export function handleVisionEscape(event: KeyboardEvent): void {
  if (event.key !== "Escape" || event.defaultPrevented || !appState.visionMode) return;
  event.preventDefault();
  cancelVisionMode();
}

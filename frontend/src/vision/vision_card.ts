// The vision card's hint and buttons and the overlay over the reader image
// (placeholder: buttons drawn, selection and the fix come later).

import { uiText } from "../core/app";
import { appState } from "../core/state";
import { disabledAttr } from "../core/html";
import type { UiModule } from "../core/ui_module";

export function visionCardMarkup(): string {
  const noChapter = !appState.currentChapter;
  return `
    <p class="card-hint">${uiText("reader.visionHint")}</p>
    <div class="button-row">
      <button class="primary" data-action="vision-fix"${disabledAttr(appState.isRunning || noChapter)}>${uiText("reader.visionFix")}</button>
      <button class="secondary" data-action="apply-vision-fix"${disabledAttr(
        appState.isRunning || !appState.visionMode || appState.selectedVisionIds.length === 0,
      )}>${uiText("reader.apply")}</button>
    </div>
    <button class="secondary full" data-action="cancel-vision-fix"${disabledAttr(!appState.visionMode)}>${uiText("common.cancel")}</button>
    ${appState.visionMode ? `<p class="card-hint">${appState.selectedVisionIds.length} ${uiText("reader.blocksSelected")}</p>` : ""}`;
}

/** Drawn inside the reader's image frame, right after the image. */
export function visionOverlayMarkup(): string {
  return "";
}

export const visionControls: UiModule = {};

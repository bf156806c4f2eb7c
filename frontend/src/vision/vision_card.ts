// The vision card's hint, buttons and selection count; its actions and the overlay's handlers.

import { uiText } from "../core/app";
import { appState } from "../core/state";
import { disabledAttr } from "../core/html";
import type { UiModule } from "../core/ui_module";
import { applyVisionFix, cancelVisionMode, enterVisionMode } from "./vision_mode";
import { bindVisionOverlay } from "./vision_overlay";

export { visionOverlayMarkup } from "./vision_overlay";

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
    ${appState.visionMode ? `<p class="card-hint vision-count">${appState.selectedVisionIds.length} ${uiText("reader.blocksSelected")}</p>` : ""}`;
}

export const visionControls: UiModule = {
  actions: {
    "vision-fix": enterVisionMode,
    "apply-vision-fix": applyVisionFix,
    "cancel-vision-fix": cancelVisionMode,
  },
  bindControls: bindVisionOverlay,
};

// Vision-fix mode off: no boxes, no rectangle, nothing selected.

import type { AppState } from "../core/state";

export const VISION_OFF: Pick<
  AppState,
  "visionMode" | "visionOverlay" | "visionSelection" | "visionDragStart" | "selectedVisionIds"
> = {
  visionMode: false,
  visionOverlay: null,
  visionSelection: null,
  visionDragStart: null,
  selectedVisionIds: [],
};

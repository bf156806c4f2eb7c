// The overlay over the reader image: the page's OCR boxes and the selection rectangle, drawn in
// page-image pixels. During a drag the handlers change appState directly and redraw in place,
// so no render replaces the element that holds the pointer capture.

import "./vision_overlay.css";
import { renderApp } from "../core/app";
import { partChangedInPlace } from "../core/page_parts";
import { appState, type Rect } from "../core/state";
import { escapeHtml, finiteOr } from "../core/html";
import { blocksInSelection, overlayPoint, selectionRect } from "./selection_geometry";

export const NO_BLOCKS_STATUS = "No OCR blocks selected. Use Repair Page first if text has no bbox.";

function rectAttrs(rect: { x: number; y: number; w: number; h: number } | null): string {
  const n = (value: number | undefined) => finiteOr(value, 0);
  return `x="${n(rect?.x)}" y="${n(rect?.y)}" width="${n(rect?.w)}" height="${n(rect?.h)}"`;
}

/** Drawn inside the reader's image frame, right after the image. */
export function visionOverlayMarkup(): string {
  const overlay = appState.visionOverlay;
  if (!appState.visionMode || !overlay) return "";
  const selected = new Set(appState.selectedVisionIds);
  const boxes = overlay.blocks.map(
    ({ id, bbox }) => `<rect class="vision-bbox${selected.has(id) ? " selected" : ""}" data-id="${escapeHtml(id)}" ${rectAttrs(bbox)}/>`,
  );
  const selection = appState.visionSelection;
  return `<svg class="vision-overlay" viewBox="0 0 ${finiteOr(overlay.width, 0)} ${finiteOr(
    overlay.height,
    0,
  )}" preserveAspectRatio="none">${boxes.join("")}<rect class="vision-selection" data-role="vision-selection" ${rectAttrs(selection)}${
    selection ? "" : " hidden"
  }/></svg>`;
}

/** Updates the selection rectangle and the boxes' selected marks in place. */
export function drawVisionSelection(overlay: Element, rect: Rect | null, ids: readonly string[]): void {
  partChangedInPlace(overlay);
  const selection = overlay.querySelector('[data-role="vision-selection"]');
  if (selection) {
    if (rect) {
      selection.removeAttribute("hidden");
      selection.setAttribute("x", String(rect.x));
      selection.setAttribute("y", String(rect.y));
      selection.setAttribute("width", String(rect.w));
      selection.setAttribute("height", String(rect.h));
    } else {
      selection.setAttribute("hidden", "");
      selection.setAttribute("width", "0");
      selection.setAttribute("height", "0");
    }
  }
  const chosen = new Set(ids);
  for (const box of overlay.querySelectorAll<SVGElement>(".vision-bbox")) {
    box.classList.toggle("selected", chosen.has(box.dataset.id ?? ""));
  }
}

function pointOf(overlay: Element, event: PointerEvent) {
  return overlayPoint(event, overlay.getBoundingClientRect(), appState.visionOverlay);
}

function dragging(): boolean {
  return appState.visionMode && appState.visionDragStart !== null && !appState.isRunning;
}

function selectTo(overlay: Element, event: PointerEvent): boolean {
  const point = pointOf(overlay, event);
  if (!point || !appState.visionDragStart) return false;
  appState.visionSelection = selectionRect(appState.visionDragStart, point);
  appState.selectedVisionIds = blocksInSelection(appState.visionOverlay, appState.visionSelection);
  return true;
}

function onPointerDown(this: SVGSVGElement, event: PointerEvent): void {
  if (!appState.visionMode || appState.isRunning) return;
  const point = pointOf(this, event);
  if (!point) return;
  try {
    this.setPointerCapture(event.pointerId);
  } catch {
    // A synthetic or already released pointer cannot be captured; the drag works without it.
  }
  appState.visionDragStart = point;
  appState.visionSelection = { x: point.x, y: point.y, w: 1, h: 1 };
  appState.selectedVisionIds = [];
  drawVisionSelection(this, appState.visionSelection, []);
}

function onPointerMove(this: SVGSVGElement, event: PointerEvent): void {
  if (!dragging()) return;
  if (selectTo(this, event)) drawVisionSelection(this, appState.visionSelection, appState.selectedVisionIds);
}

function onPointerUp(this: SVGSVGElement, event: PointerEvent): void {
  if (!dragging()) return;
  if (selectTo(this, event)) {
    const count = appState.selectedVisionIds.length;
    appState.status = count > 0 ? `Vision Fix selected ${count} blocks. Press Apply.` : NO_BLOCKS_STATUS;
  }
  appState.visionDragStart = null;
  renderApp();
}

function onPointerCancel(this: SVGSVGElement): void {
  appState.visionDragStart = null;
  appState.visionSelection = null;
  appState.selectedVisionIds = [];
  renderApp();
}

export function bindVisionOverlay(root: HTMLElement): void {
  const overlay = root.querySelector<SVGSVGElement>(".vision-overlay");
  if (!overlay) return;
  overlay.addEventListener("pointerdown", onPointerDown);
  overlay.addEventListener("pointermove", onPointerMove);
  overlay.addEventListener("pointerup", onPointerUp);
  overlay.addEventListener("pointercancel", onPointerCancel);
}

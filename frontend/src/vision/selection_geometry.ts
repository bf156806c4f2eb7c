// Geometry of the vision-fix selection, in page-image pixels (the overlay's viewBox units).

import type { Point, Rect } from "../core/state";
import type { OcrOverlayResult } from "../core/records";

export interface ScreenRect {
  left: number;
  top: number;
  width: number;
  height: number;
}

function clamp(value: number, max: number): number {
  return Math.min(max, Math.max(0, value));
}

/** The page-image point under a pointer, given the overlay's rectangle on screen; null when there is none. */
export function overlayPoint(
  pointer: { clientX: number; clientY: number },
  screen: ScreenRect,
  overlay: Pick<OcrOverlayResult, "width" | "height"> | null,
): Point | null {
  if (!overlay || !(screen.width > 0) || !(screen.height > 0)) return null;
  const x = ((pointer.clientX - screen.left) / screen.width) * overlay.width;
  const y = ((pointer.clientY - screen.top) / screen.height) * overlay.height;
  return { x: clamp(x, overlay.width), y: clamp(y, overlay.height) };
}

/** The rectangle spanned by a drag from a to b, at least 1 by 1. */
export function selectionRect(a: Point, b: Point): Rect {
  return {
    x: Math.min(a.x, b.x),
    y: Math.min(a.y, b.y),
    w: Math.max(1, Math.abs(b.x - a.x)),
    h: Math.max(1, Math.abs(b.y - a.y)),
  };
}

/** Ids of the blocks whose centre lies inside the rectangle (edges included), in overlay order. */
export function blocksInSelection(overlay: OcrOverlayResult | null, rect: Rect): string[] {
  if (!overlay) return [];
  const ids: string[] = [];
  for (const { id, bbox } of overlay.blocks) {
    const cx = bbox.x + bbox.w / 2;
    const cy = bbox.y + bbox.h / 2;
    if (rect.x <= cx && cx <= rect.x + rect.w && rect.y <= cy && cy <= rect.y + rect.h) ids.push(id);
  }
  return ids;
}

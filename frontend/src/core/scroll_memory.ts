// Scroll offsets of the scrolling areas, kept across re-renders and view switches.

export const SCROLL_CONTAINERS = [
  ".sidebar",
  ".settings-panel",
  ".library-list",
  ".manual-panel",
  ".page-strip",
  ".reader-surface",
] as const;

export interface ScrollOffsets {
  top: number;
  left: number;
}

export type ScrollCapture = Map<string, ScrollOffsets>;

const SIDEBAR = ".sidebar";

export const scrollMemory = new Map<string, ScrollOffsets>();

/** Offsets a container is given by this render over the ones it had (the page strip following its page). */
const scrollsOfRender = new Map<string, ScrollOffsets>();

export function scrollAtRender(selector: string, offsets: ScrollOffsets): void {
  scrollsOfRender.set(selector, offsets);
}

export function captureScroll(): ScrollCapture {
  const capture: ScrollCapture = new Map();
  for (const selector of SCROLL_CONTAINERS) {
    const element = document.querySelector(selector);
    if (element) {
      const offsets = { top: element.scrollTop, left: element.scrollLeft };
      scrollMemory.set(selector, offsets);
      capture.set(selector, offsets);
    } else {
      const remembered = scrollMemory.get(selector);
      if (remembered) capture.set(selector, remembered);
    }
  }
  return capture;
}

function applyOffsets(offsets: Map<string, ScrollOffsets>): void {
  for (const [selector, { top, left }] of offsets) {
    const element = document.querySelector(selector);
    if (!element) continue;
    element.scrollTop = top;
    element.scrollLeft = left;
  }
}

export function restoreScroll(capture: ScrollCapture): void {
  const offsets = new Map(scrollMemory);
  for (const [selector, value] of capture) {
    if (selector === SIDEBAR && scrollMemory.has(SIDEBAR)) continue;
    offsets.set(selector, value);
  }
  for (const [selector, value] of scrollsOfRender) {
    offsets.set(selector, value);
    scrollMemory.set(selector, value);
  }
  scrollsOfRender.clear();
  applyOffsets(offsets);
  requestAnimationFrame(() => {
    applyOffsets(offsets);
    requestAnimationFrame(() => applyOffsets(offsets));
  });
  setTimeout(() => applyOffsets(offsets), 0);
}

/** Passive listeners that record the offsets of each container in `root` (or being it) on every scroll. */
export function trackScroll(root: Element): void {
  for (const selector of SCROLL_CONTAINERS) {
    const element = root.matches(selector) ? root : root.querySelector(selector);
    if (!element) continue;
    element.addEventListener(
      "scroll",
      () => scrollMemory.set(selector, { top: element.scrollTop, left: element.scrollLeft }),
      { passive: true },
    );
  }
}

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

const ANY_CONTAINER = SCROLL_CONTAINERS.join(", ");

/**
 * The first element matching each container's selector in `root` (or being it), found in one
 * pass over the tree rather than one per selector.
 */
function containersIn(root: ParentNode): Map<string, Element> {
  const found = new Map<string, Element>();
  const candidates = [...root.querySelectorAll(ANY_CONTAINER)];
  if (root instanceof Element && root.matches(ANY_CONTAINER)) candidates.unshift(root);
  for (const element of candidates) {
    for (const selector of SCROLL_CONTAINERS) if (!found.has(selector) && element.matches(selector)) found.set(selector, element);
  }
  return found;
}

export function captureScroll(): ScrollCapture {
  const capture: ScrollCapture = new Map();
  const containers = containersIn(document);
  for (const selector of SCROLL_CONTAINERS) {
    const element = containers.get(selector);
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

/** Where a container was left by the last application of its offsets (the browser may clamp them). */
interface Placed {
  element: Element;
  top: number;
  left: number;
}

/**
 * Scrolls each container to its offsets. Given where the last application left them, only the
 * containers still there are scrolled again: one scrolled since (a click's scroll into view) or
 * drawn anew by a later render is left alone.
 */
function applyOffsets(offsets: Map<string, ScrollOffsets>, placed?: Map<string, Placed>): Map<string, Placed> {
  const now = new Map<string, Placed>();
  const containers = containersIn(document);
  for (const [selector, { top, left }] of offsets) {
    const element = containers.get(selector);
    if (!element) continue;
    const last = placed?.get(selector);
    if (placed && (last?.element !== element || element.scrollTop !== last.top || element.scrollLeft !== last.left)) continue;
    element.scrollTop = top;
    element.scrollLeft = left;
    now.set(selector, { element, top: element.scrollTop, left: element.scrollLeft });
  }
  return now;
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
  // Again over the next frames, for content laid out late (an image arriving).
  let placed = applyOffsets(offsets);
  const again = () => {
    placed = applyOffsets(offsets, placed);
  };
  requestAnimationFrame(() => {
    again();
    requestAnimationFrame(again);
  });
  setTimeout(again, 0);
}

/** Passive listeners that record the offsets of each container in `root` (or being it) on every scroll. */
export function trackScroll(root: Element): void {
  for (const [selector, element] of containersIn(root)) {
    element.addEventListener(
      "scroll",
      () => scrollMemory.set(selector, { top: element.scrollTop, left: element.scrollLeft }),
      { passive: true },
    );
  }
}

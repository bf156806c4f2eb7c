// An open group's rows are drawn only near the visible part of the library list: a group further
// away shows a placeholder of the rows' height, filled once it comes near. Opening every group of
// a large library then parses and lays out only the rows in sight.

/** How far past the visible part, in heights of the list, rows are drawn ahead of scrolling. */
const AHEAD = 1;

/**
 * A group's rows not drawn yet. The stamp names what the rows show, so the view's markup changes
 * with them and a redraw never keeps rows filled from older records.
 */
export function rowsPlaceholder(count: number, stamp: number): string {
  return `<div class="library-rows pending" data-stamp="${stamp}" style="--rows: ${count}"></div>`;
}

/**
 * The same placeholder made as an element, attribute for attribute: a toggle inserts it without
 * running the HTML parser, and its markup is still the one the view draws.
 */
export function rowsPlaceholderElement(count: number, stamp: number): HTMLElement {
  const placeholder = document.createElement("div");
  placeholder.setAttribute("class", "library-rows pending");
  placeholder.setAttribute("data-stamp", String(stamp));
  placeholder.setAttribute("style", `--rows: ${count}`);
  return placeholder;
}

/** The rows' markup for a placeholder, or undefined when its group is gone. */
export type RowsOf = (placeholder: HTMLElement) => string | undefined;

export function fillRows(placeholder: HTMLElement, rowsOf: RowsOf): void {
  const markup = rowsOf(placeholder);
  if (markup === undefined) return;
  placeholder.classList.remove("pending");
  placeholder.innerHTML = markup;
}

/** Whether a box spanning `top` to `bottom` is within reach of the window from `from` to `to`. */
export function withinReach(top: number, bottom: number, from: number, to: number): boolean {
  const reach = (to - from) * AHEAD;
  return bottom >= from - reach && top <= to + reach;
}

/**
 * Fills the placeholders near the list's content seen from `scrollTop`. Every box is read before
 * any is filled, so the list is laid out once for the reading.
 */
export function fillRowsNear(list: HTMLElement, scrollTop: number, rowsOf: RowsOf): void {
  const pending = list.querySelectorAll<HTMLElement>(".library-rows.pending");
  if (pending.length === 0) return;
  const view = list.getBoundingClientRect();
  const origin = view.top - list.scrollTop;
  const [from, to] = [scrollTop, scrollTop + view.height];
  const near = [...pending].filter((placeholder) => {
    const box = placeholder.getBoundingClientRect();
    return withinReach(box.top - origin, box.bottom - origin, from, to);
  });
  for (const placeholder of near) fillRows(placeholder, rowsOf);
}

/** Fills a fresh list's placeholders near `scrollTop`, then those coming near as it scrolls or resizes. */
export function watchRowsInView(list: HTMLElement, scrollTop: number, rowsOf: RowsOf): void {
  const fill = () => fillRowsNear(list, list.scrollTop, rowsOf);
  list.addEventListener("scroll", fill, { passive: true });
  new ResizeObserver(fill).observe(list);
  fillRowsNear(list, scrollTop, rowsOf);
}

// The focused control across a redraw. Every render replaces every element, which would drop
// the focus (and the caret of a field being typed in) without a blur; the control drawn in its
// place, found by its id or its action, takes them back.

export interface FocusCapture {
  selector: string;
  selectionStart: number | null;
  selectionEnd: number | null;
  scrollTop: number;
}

const ACTION_DATA = ["id", "page", "group", "target", "model"];

function cssString(value: string): string {
  return `"${value.replace(/["\\]/g, "\\$&")}"`;
}

/** A selector that finds the same control in the next drawing, or null for an unnamed one. */
export function controlSelector(element: Element): string | null {
  if (element.id) return `[id=${cssString(element.id)}]`;
  if (!(element instanceof HTMLElement)) return null;
  const action = element.dataset.action;
  if (!action) return null;
  const data = ACTION_DATA.filter((key) => element.dataset[key] !== undefined)
    .map((key) => `[data-${key}=${cssString(element.dataset[key] as string)}]`)
    .join("");
  return `[data-action=${cssString(action)}]${data}`;
}

function selectionOf(element: Element): [number | null, number | null] {
  if (!(element instanceof HTMLInputElement || element instanceof HTMLTextAreaElement)) return [null, null];
  try {
    return [element.selectionStart, element.selectionEnd];
  } catch {
    return [null, null]; // inputs without a caret (numbers, colours) refuse the question
  }
}

export function captureFocus(root: HTMLElement): FocusCapture | null {
  const active = document.activeElement;
  if (!active || active === document.body || !root.contains(active)) return null;
  const selector = controlSelector(active);
  if (!selector) return null;
  const [selectionStart, selectionEnd] = selectionOf(active);
  return { selector, selectionStart, selectionEnd, scrollTop: active.scrollTop };
}

/** Focuses the control drawn in place of the captured one; false when there is none to focus. */
export function restoreFocus(root: HTMLElement, capture: FocusCapture | null): boolean {
  if (!capture) return false;
  const element = root.querySelector<HTMLElement>(capture.selector);
  if (!element || element.matches(":disabled")) return false;
  element.focus({ preventScroll: true });
  if (document.activeElement !== element) return false;
  if (capture.selectionStart !== null && (element instanceof HTMLInputElement || element instanceof HTMLTextAreaElement)) {
    try {
      element.setSelectionRange(capture.selectionStart, capture.selectionEnd ?? capture.selectionStart);
    } catch {
      // the field's kind changed to one without a caret
    }
  }
  element.scrollTop = capture.scrollTop;
  return true;
}

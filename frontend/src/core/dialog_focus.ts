// Keyboard safety of the dialogs: the page behind an open dialog is inert, the focus moves into
// a dialog when it opens, Tab and Shift+Tab go round inside it, Escape closes it, and the focus
// goes back to the control that opened it when it closes.

import { restoreFocus, type FocusCapture } from "./focus_memory";

const FOCUSABLE = "button, input, select, textarea, a[href], [tabindex]:not([tabindex='-1'])";
const FIELDS = "input, select, textarea";

/** The dialog drawn last, which lies over the others. */
export function openDialog(root: ParentNode = document): HTMLElement | null {
  const dialogs = root.querySelectorAll<HTMLElement>('[role="dialog"]');
  return dialogs.length ? dialogs[dialogs.length - 1] : null;
}

function focusables(dialog: HTMLElement): HTMLElement[] {
  return [...dialog.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((element) => !element.matches(":disabled") && !element.hidden);
}

/** The first field of the dialog, else its first control, else the dialog itself. */
function focusInto(dialog: HTMLElement): void {
  const first = focusables(dialog).find((element) => element.matches(FIELDS)) ?? focusables(dialog)[0];
  if (first) return first.focus({ preventScroll: true });
  dialog.tabIndex = -1;
  dialog.focus({ preventScroll: true });
}

let shownDialog: string | null = null;
let opener: FocusCapture | null = null;

/**
 * Places the focus after a render, given what had it before. A dialog that has just opened
 * takes it and remembers the opener; a dialog that has just closed gives it back; otherwise the
 * control that had it keeps it.
 */
export function placeFocus(root: HTMLElement, before: FocusCapture | null): void {
  const dialog = openDialog(root);
  const label = dialog ? (dialog.getAttribute("aria-label") ?? "dialog") : null;
  const opened = label !== null && label !== shownDialog;
  const closed = label === null && shownDialog !== null;
  if (opened && shownDialog === null) opener = before;
  shownDialog = label;
  if (closed) {
    restoreFocus(root, opener);
    opener = null;
    return;
  }
  if (dialog && (opened || !restoreFocus(dialog, before))) {
    if (!dialog.contains(document.activeElement)) focusInto(dialog);
    return;
  }
  if (!dialog) restoreFocus(root, before);
}

/** Tab and Shift+Tab go round the open dialog's controls and never leave it. */
export function keepTabInDialog(event: KeyboardEvent): void {
  if (event.key !== "Tab") return;
  const dialog = openDialog();
  if (!dialog) return;
  const controls = focusables(dialog);
  const active = document.activeElement as HTMLElement | null;
  const at = active ? controls.indexOf(active) : -1;
  const last = controls.length - 1;
  const wraps = at === -1 || (event.shiftKey ? at === 0 : at === last);
  if (!wraps) return;
  event.preventDefault();
  if (controls.length === 0) return;
  controls[event.shiftKey ? last : 0].focus();
}

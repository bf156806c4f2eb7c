// The error line both import dialogs show above their buttons, so a refused check or a failed
// command is read where the user is looking, not on the dimmed sidebar behind the dialog.

import { escapeHtml } from "../core/html";

function dialogErrorMarkup(text: string): string {
  return `<p class="dialog-error" role="alert"${text ? "" : " hidden"}>${escapeHtml(text)}</p>`;
}

/** The error line and the dialog's buttons, kept in sight at the bottom of a dialog that scrolls. */
export function dialogFooterMarkup(error: string, buttons: string): string {
  return `<div class="modal-footer">${dialogErrorMarkup(error)}<div class="modal-actions">${buttons}</div></div>`;
}

/** Shows a new text in the drawn line in place, for changes made while typing (no render). */
export function showDialogError(root: HTMLElement, text: string): void {
  const line = root.querySelector<HTMLElement>(".dialog-error");
  if (!line) return;
  line.textContent = text;
  line.hidden = !text;
}

// Keys of an open dialog: Tab stays inside it, Escape closes it as a click on its backdrop does.

import { runAction } from "./dispatch";
import { keepTabInDialog, openDialog } from "./dialog_focus";

export function handleDialogKey(event: KeyboardEvent): void {
  keepTabInDialog(event);
  if (event.key !== "Escape") return;
  const backdrop = openDialog()?.closest<HTMLElement>(".modal-backdrop[data-action]");
  if (!backdrop) return;
  event.preventDefault();
  void runAction(backdrop);
}

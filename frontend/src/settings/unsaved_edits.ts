// Text typed into a settings field and not yet saved, kept apart from the field's element: a
// redraw replaces the element (and may take its focus without a blur), and a settings reply
// replaces the draft, but neither may lose what was typed before the field is left.

import type { SettingsDraft } from "../core/state";
import type { DraftTextField } from "./settings_draft";

const unsaved = new Map<DraftTextField, string>();

export function noteEdit(field: DraftTextField, value: string): void {
  unsaved.set(field, value);
}

/** Whether the field holds an unsaved edit; it is forgotten, as leaving the field saves it now. */
export function takeEdit(field: DraftTextField): boolean {
  return unsaved.delete(field);
}

/** A draft built from a settings reply, with the edits still being typed laid over it. */
export function withUnsavedEdits(draft: SettingsDraft): SettingsDraft {
  return { ...draft, ...Object.fromEntries(unsaved) };
}

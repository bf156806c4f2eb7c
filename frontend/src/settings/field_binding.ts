// Listeners shared by the settings controls: typing only updates the draft, leaving saves.

import { appState } from "../core/state";
import type { DraftTextField } from "./settings_draft";
import { noteEdit, takeEdit } from "./unsaved_edits";

/**
 * Typing writes the draft's field without a render; leaving the field after typing calls
 * `onLeave`. The edit is noted outside the element, so leaving the element a redraw put in its
 * place still saves it, and a field left untouched saves nothing.
 */
export function bindSaveOnLeave(
  element: HTMLInputElement | HTMLTextAreaElement | null,
  field: DraftTextField,
  onLeave: (value: string) => void,
): void {
  if (!element) return;
  element.addEventListener("input", () => {
    appState.settingsDraft[field] = element.value;
    noteEdit(field, element.value);
  });
  element.addEventListener("blur", () => {
    if (takeEdit(field)) onLeave(element.value);
  });
}

/** A select or checkbox change calls `onChange` with the select's value or the box's state. */
export function bindChange<T extends HTMLSelectElement | HTMLInputElement>(element: T | null, onChange: (element: T) => void): void {
  element?.addEventListener("change", () => onChange(element));
}

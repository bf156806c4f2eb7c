// Listeners shared by the settings controls: typing only updates the draft, leaving saves.

/**
 * Typing calls `onInput` without a render; leaving the field after typing calls `onLeave`. A field
 * left untouched saves nothing, so a render that drops a focused field cannot start a save.
 */
export function bindSaveOnLeave(
  element: HTMLInputElement | HTMLTextAreaElement | null,
  onInput: (value: string) => void,
  onLeave: (value: string) => void,
): void {
  if (!element) return;
  let typed = false;
  element.addEventListener("input", () => {
    typed = true;
    onInput(element.value);
  });
  element.addEventListener("blur", () => {
    if (!typed) return;
    typed = false;
    onLeave(element.value);
  });
}

/** A select or checkbox change calls `onChange` with the select's value or the box's state. */
export function bindChange<T extends HTMLSelectElement | HTMLInputElement>(element: T | null, onChange: (element: T) => void): void {
  element?.addEventListener("change", () => onChange(element));
}

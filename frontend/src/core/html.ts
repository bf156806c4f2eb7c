// Markup helpers: every text that can hold arbitrary characters passes through escapeHtml.

const HTML_ESCAPES: Record<string, string> = {
  "&": "&amp;",
  "<": "&lt;",
  ">": "&gt;",
  '"': "&quot;",
  "'": "&#039;",
};

export function escapeHtml(text: unknown): string {
  return String(text ?? "").replace(/[&<>"']/g, (ch) => HTML_ESCAPES[ch]);
}

/**
 * Outside text (a title, a name, an address) inside a message, between a first-strong isolate and
 * its closing mark: it keeps its own direction, and an override character in it cannot reverse
 * the text that follows.
 */
export function isolate(text: string): string {
  return `\u2068${text}\u2069`;
}

/** A number for a style or SVG attribute: the value when finite, else the fallback. */
export function finiteOr(value: unknown, fallback: number): number {
  return typeof value === "number" && Number.isFinite(value) ? value : fallback;
}

/** `disabled` attribute text for a boolean. */
export function disabledAttr(disabled: boolean): string {
  return disabled ? " disabled" : "";
}

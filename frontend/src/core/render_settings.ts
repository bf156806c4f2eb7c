// The twelve render settings, declared once: their names in the commands' order, the
// vocabularies of the chosen ones, the defaults, and the rules between a reply, the editable
// draft and the record a save sends.

export const TEXT_WEIGHTS = ["regular", "semibold", "bold"] as const;
export const TEXT_FIT_MODES = ["readable", "balanced", "strict"] as const;
export const GROUPING_STRENGTHS = ["conservative", "balanced", "aggressive"] as const;
export const CLEANUP_MODES = ["white_fill", "text_inpaint", "bubble_clean"] as const;

/** The render settings as get_settings answers and save_settings takes them. */
export const RENDER_DEFAULTS = {
  min_font_size: 14,
  max_font_size: 34,
  font_scale: 0.86,
  line_spacing: 0.92,
  text_weight: "bold" as string,
  group_text_blocks: true as boolean,
  debug_bbox_overlay: true as boolean,
  grouping_aggressiveness: "balanced" as string,
  text_fit_mode: "balanced" as string,
  render_cleanup_mode: "text_inpaint" as string,
  text_outline_width: 20,
  text_outline_color: "#ffffff" as string,
};

export type RenderSettings = typeof RENDER_DEFAULTS;
type RenderKey = keyof RenderSettings;

/** The editable copy: numbers held as the text of their control. */
export type RenderDraft = { [K in RenderKey]: RenderSettings[K] extends number ? string : RenderSettings[K] };

/** A reply's render fields: each may be missing or null. */
export type RenderReply = { [K in RenderKey]?: RenderSettings[K] | null };

const RENDER_KEYS = Object.keys(RENDER_DEFAULTS) as RenderKey[];

/** Numbers for which 0 is a meaning of its own (no outline), not a missing value. */
const ZERO_KEPT: readonly RenderKey[] = ["text_outline_width"];

/** The number a field's text denotes, NaN when it is blank (Number("") would give 0). */
function numberOf(text: string): number {
  const trimmed = text.trim();
  return trimmed === "" ? NaN : Number(trimmed);
}

/** Sizes: blank, no number or 0 gives the fall-back. */
function sizeOf(text: string, fallback: number): number {
  const value = numberOf(text);
  return Number.isFinite(value) && value !== 0 ? value : fallback;
}

/** Kept numbers: blank or no number gives 0. */
function keptNumberOf(text: string): number {
  const value = numberOf(text);
  return Number.isFinite(value) ? value : 0;
}

function draftValue(key: RenderKey, value: RenderSettings[RenderKey] | null | undefined): string | boolean {
  const fallback = RENDER_DEFAULTS[key];
  if (typeof fallback === "number") {
    const usable = typeof value === "number" && Number.isFinite(value) && (value !== 0 || ZERO_KEPT.includes(key));
    return String(usable ? value : fallback);
  }
  if (typeof fallback === "boolean") return typeof value === "boolean" ? value : fallback;
  return typeof value === "string" && value ? value : fallback;
}

function sentValue(key: RenderKey, value: string | boolean): string | boolean | number {
  const fallback = RENDER_DEFAULTS[key];
  if (typeof fallback !== "number") return value;
  return ZERO_KEPT.includes(key) ? keptNumberOf(String(value)) : sizeOf(String(value), fallback);
}

function mapRender<T>(value: (key: RenderKey) => unknown): T {
  return Object.fromEntries(RENDER_KEYS.map((key) => [key, value(key)])) as T;
}

export function renderDraftDefaults(): RenderDraft {
  return mapRender((key) => draftValue(key, RENDER_DEFAULTS[key]));
}

/** A reply's values; missing, null or unusable ones (0 for sizes) give the defaults. */
export function renderDraftOf(reply: RenderReply): RenderDraft {
  return mapRender((key) => draftValue(key, reply[key]));
}

/** The record a save sends: number texts through their rules, the rest as drafted. */
export function renderInputOf(draft: RenderDraft): RenderSettings {
  return mapRender((key) => sentValue(key, draft[key]));
}

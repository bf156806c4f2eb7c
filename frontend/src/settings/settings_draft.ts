// The editable copy of the settings: what a reply makes of it and what a save sends.

import { DEFAULT_BASE_SYSTEM_PROMPT, DEFAULT_BUILTIN_MODELS, DEFAULT_VISION_MODELS, LANGUAGE_NAMES } from "../core/defaults";
import type { SettingsResponse } from "../core/records";
import type { SettingsDraft } from "../core/state";
import { initialSettingsDraft } from "../core/state";
import { targetLanguageRule } from "./target_language";
import { temperatureOf } from "./temperature";

/** Draft fields held as the text of a number control and sent as numbers. */
type NumberField =
  | "temperature"
  | "vision_temperature"
  | "min_font_size"
  | "max_font_size"
  | "font_scale"
  | "line_spacing"
  | "text_outline_width";

/** The record save_settings takes: the draft with its number fields as numbers. */
export type SettingsInput = { [K in keyof SettingsDraft]: K extends NumberField ? number : SettingsDraft[K] };

/** The draft fields held as text (every field but the lists and the two booleans). */
export type DraftTextField = { [K in keyof SettingsDraft]: SettingsDraft[K] extends string ? K : never }[keyof SettingsDraft];

const DEFAULTS = initialSettingsDraft();

/** The number a field's text denotes, NaN when it is blank (Number("") would give 0). */
function numberOf(text: string): number {
  const trimmed = text.trim();
  return trimmed === "" ? NaN : Number(trimmed);
}

/** Temperatures: blank or no number gives 0.5; 0 stays 0 (the rule the page commands use too). */
export const numberRuleA = temperatureOf;

/** Render sizes: blank, no number or 0 gives the fall-back. */
export function numberRuleB(text: string, fallback: number): number {
  const value = numberOf(text);
  return Number.isFinite(value) && value !== 0 ? value : fallback;
}

/** Outline width: empty gives 0. */
function outlineWidthOf(text: string): number {
  const value = numberOf(text);
  return Number.isFinite(value) ? value : 0;
}

/** Trimmed; blank or "auto" gives English; one of the twenty names, matched exactly, gives itself. */
export function sourceLanguageRule(value: string): string {
  const text = value.trim();
  return LANGUAGE_NAMES.includes(text) ? text : "English";
}

/** The defaults, the list, then the current model: trimmed, empties dropped, first occurrence kept. */
export function mergeModelList(defaults: readonly string[], list: readonly string[], current: string): string[] {
  const names = [...defaults, ...list, current].map((name) => name.trim()).filter(Boolean);
  return [...new Set(names)];
}

export function isDefaultModel(name: string): boolean {
  return DEFAULT_BUILTIN_MODELS.includes(name) || DEFAULT_VISION_MODELS.includes(name);
}

export function withoutDefaultModels(names: readonly string[]): string[] {
  return names.filter((name) => !isDefaultModel(name));
}

export function thinkingLevelOf(value: string | null | undefined): string {
  return value ? value : DEFAULTS.thinking_level;
}

export function visionThinkingLevelOf(value: string | null | undefined): string {
  return value === "medium" || value === "high" ? value : DEFAULTS.vision_thinking_level;
}

function textOr(value: string | null | undefined, fallback: string): string {
  return value ? value : fallback;
}

function numberTextOr(value: number | null | undefined, fallback: string): string {
  return typeof value === "number" && Number.isFinite(value) ? String(value) : fallback;
}

/** Like numberTextOr, but 0 also gives the fall-back. */
function sizeTextOr(value: number | null | undefined, fallback: string): string {
  return value === 0 ? fallback : numberTextOr(value, fallback);
}

function modelsOf(defaults: readonly string[], custom: string[] | null | undefined, model: string | null | undefined) {
  const merged = mergeModelList(defaults, custom ?? [], model ?? "");
  const current = (model ?? "").trim();
  return { custom: withoutDefaultModels(merged), selected: merged.includes(current) ? current : DEFAULTS.model };
}

export function settingsToDraft(reply: SettingsResponse): SettingsDraft {
  const builtin = modelsOf(DEFAULT_BUILTIN_MODELS, reply.custom_builtin_models, reply.model);
  const vision = modelsOf(DEFAULT_VISION_MODELS, reply.custom_vision_models, reply.vision_model);
  return {
    api_key: "",
    model: builtin.selected,
    vision_model: vision.selected,
    custom_builtin_models: builtin.custom,
    custom_vision_models: vision.custom,
    base_system_prompt: textOr(reply.base_system_prompt, DEFAULT_BASE_SYSTEM_PROMPT),
    custom_system_prompt: textOr(reply.custom_system_prompt, ""),
    target_language: targetLanguageRule(reply.target_language ?? ""),
    source_language: sourceLanguageRule(reply.source_language ?? ""),
    ocr_text_note: textOr(reply.ocr_text_note, ""),
    temperature: numberTextOr(reply.temperature, DEFAULTS.temperature),
    thinking_level: thinkingLevelOf(reply.thinking_level),
    vision_temperature: numberTextOr(reply.vision_temperature, DEFAULTS.vision_temperature),
    vision_thinking_level: visionThinkingLevelOf(reply.vision_thinking_level),
    min_font_size: sizeTextOr(reply.min_font_size, DEFAULTS.min_font_size),
    max_font_size: sizeTextOr(reply.max_font_size, DEFAULTS.max_font_size),
    font_scale: sizeTextOr(reply.font_scale, DEFAULTS.font_scale),
    line_spacing: sizeTextOr(reply.line_spacing, DEFAULTS.line_spacing),
    text_weight: textOr(reply.text_weight, DEFAULTS.text_weight),
    group_text_blocks: reply.group_text_blocks ?? DEFAULTS.group_text_blocks,
    debug_bbox_overlay: reply.debug_bbox_overlay ?? DEFAULTS.debug_bbox_overlay,
    grouping_aggressiveness: textOr(reply.grouping_aggressiveness, DEFAULTS.grouping_aggressiveness),
    text_fit_mode: textOr(reply.text_fit_mode, DEFAULTS.text_fit_mode),
    render_cleanup_mode: textOr(reply.render_cleanup_mode, DEFAULTS.render_cleanup_mode),
    text_outline_width: numberTextOr(reply.text_outline_width, DEFAULTS.text_outline_width),
    text_outline_color: textOr(reply.text_outline_color, DEFAULTS.text_outline_color),
  };
}

export function draftToInput(draft: SettingsDraft): SettingsInput {
  return {
    api_key: draft.api_key,
    model: draft.model,
    vision_model: draft.vision_model,
    custom_builtin_models: [...draft.custom_builtin_models],
    custom_vision_models: [...draft.custom_vision_models],
    base_system_prompt: draft.base_system_prompt,
    custom_system_prompt: draft.custom_system_prompt,
    target_language: targetLanguageRule(draft.target_language),
    source_language: draft.source_language,
    ocr_text_note: draft.ocr_text_note,
    temperature: numberRuleA(draft.temperature),
    thinking_level: draft.thinking_level,
    vision_temperature: numberRuleA(draft.vision_temperature),
    vision_thinking_level: draft.vision_thinking_level,
    min_font_size: numberRuleB(draft.min_font_size, 14),
    max_font_size: numberRuleB(draft.max_font_size, 34),
    font_scale: numberRuleB(draft.font_scale, 0.86),
    line_spacing: numberRuleB(draft.line_spacing, 0.92),
    text_weight: draft.text_weight,
    group_text_blocks: draft.group_text_blocks,
    debug_bbox_overlay: draft.debug_bbox_overlay,
    grouping_aggressiveness: draft.grouping_aggressiveness,
    text_fit_mode: draft.text_fit_mode,
    render_cleanup_mode: draft.render_cleanup_mode,
    text_outline_width: outlineWidthOf(draft.text_outline_width),
    text_outline_color: draft.text_outline_color,
  };
}

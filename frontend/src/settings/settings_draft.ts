// The editable copy of the settings: what a reply makes of it and what a save sends.

import { DEFAULT_BASE_SYSTEM_PROMPT, DEFAULT_BUILTIN_MODELS, DEFAULT_VISION_MODELS, LANGUAGE_NAMES } from "../core/defaults";
import type { SettingsResponse } from "../core/records";
import type { SettingsDraft } from "../core/state";
import { initialSettingsDraft } from "../core/state";
import { targetLanguageRule } from "./target_language";
import { temperatureOf } from "./temperature";
import { renderDraftOf, renderInputOf, type RenderSettings } from "../core/render_settings";

type TemperatureField = "temperature" | "vision_temperature";

/** The record save_settings takes: the draft with its number fields as numbers. */
export type SettingsInput = {
  [K in keyof SettingsDraft]: K extends keyof RenderSettings
    ? RenderSettings[K]
    : K extends TemperatureField
      ? number
      : SettingsDraft[K];
};

/** The draft fields held as text (every field but the lists and the two booleans). */
export type DraftTextField = { [K in keyof SettingsDraft]: SettingsDraft[K] extends string ? K : never }[keyof SettingsDraft];

const DEFAULTS = initialSettingsDraft();

/** Temperatures: blank or no number gives 0.5; 0 stays 0 (the rule the page commands use too). */
export const numberRuleA = temperatureOf;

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
    ...renderDraftOf(reply),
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
    ...renderInputOf(draft),
  };
}

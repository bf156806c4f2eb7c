// The built-in and vision model lists: which draft fields hold each one's custom names and selection.

import { DEFAULT_BUILTIN_MODELS, DEFAULT_MODEL, DEFAULT_VISION_MODELS } from "../core/defaults";
import type { ModelListTarget, SettingsDraft } from "../core/state";
import { mergeModelList } from "./settings_draft";

interface ModelList {
  defaults: readonly string[];
  customKey: "custom_builtin_models" | "custom_vision_models";
  selectedKey: "model" | "vision_model";
}

export const MODEL_LISTS: Record<ModelListTarget, ModelList> = {
  builtin: { defaults: DEFAULT_BUILTIN_MODELS, customKey: "custom_builtin_models", selectedKey: "model" },
  vision: { defaults: DEFAULT_VISION_MODELS, customKey: "custom_vision_models", selectedKey: "vision_model" },
};

/** The names a model select offers: defaults, custom names, then the selection. */
export function modelChoices(draft: SettingsDraft, target: ModelListTarget): string[] {
  const list = MODEL_LISTS[target];
  return mergeModelList(list.defaults, draft[list.customKey], draft[list.selectedKey]);
}

/** The custom names of a list, without the defaults of that list. */
export function customModels(draft: SettingsDraft, target: ModelListTarget): string[] {
  const list = MODEL_LISTS[target];
  return mergeModelList([], draft[list.customKey], "").filter((name) => !list.defaults.includes(name));
}

/** Adds a trimmed name to a list's custom names (a default name only selects) and selects it. */
export function withModelAdded(draft: SettingsDraft, target: ModelListTarget, name: string): SettingsDraft {
  const list = MODEL_LISTS[target];
  const merged = mergeModelList(list.defaults, [...draft[list.customKey], name], name);
  return { ...draft, [list.customKey]: merged.filter((entry) => !list.defaults.includes(entry)), [list.selectedKey]: name };
}

/** Removes a custom name; a removed selection falls back to the default model. */
export function withModelRemoved(draft: SettingsDraft, target: ModelListTarget, name: string): SettingsDraft {
  const list = MODEL_LISTS[target];
  const selected = draft[list.selectedKey] === name ? DEFAULT_MODEL : draft[list.selectedKey];
  return { ...draft, [list.customKey]: draft[list.customKey].filter((entry) => entry !== name), [list.selectedKey]: selected };
}

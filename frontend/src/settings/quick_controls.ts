// Model, temperature and thinking controls of the sidebar's translation and vision cards. A
// change updates the status line in place and saves, keeping the scroll positions.

import { uiText } from "../core/app";
import { setStatusText } from "../core/commands";
import { appState, type ModelListTarget } from "../core/state";
import { escapeHtml, isolate } from "../core/html";
import type { UiModule } from "../core/ui_module";
import { modelChoices } from "./model_lists";
import type { DraftTextField } from "./settings_draft";
import { saveSettingsSerialized } from "./save_settings";
import { bindSaveOnLeave } from "./field_binding";

const BUILTIN_LEVELS = ["off", "low", "medium", "high"];
const VISION_LEVELS = ["low", "medium", "high"];

export function optionsMarkup(values: readonly string[], selected: string, label: (value: string) => string = (v) => v): string {
  return values
    .map((value) => `<option value="${escapeHtml(value)}"${value === selected ? " selected" : ""}>${escapeHtml(label(value))}</option>`)
    .join("");
}

function levelLabel(level: string): string {
  return level.charAt(0).toUpperCase() + level.slice(1);
}

function controls(prefix: ModelListTarget, temperature: string, thinking: string, levels: string[]): string {
  const modelLabel = prefix === "builtin" ? uiText("reader.model") : uiText("reader.visionModel");
  const draft = appState.settingsDraft;
  const selected = prefix === "builtin" ? draft.model : draft.vision_model;
  return `
    <div class="quick-controls">
      <label class="mini-label" for="${prefix}-model">${modelLabel}</label>
      <div class="model-row">
        <select id="${prefix}-model">${optionsMarkup(modelChoices(draft, prefix), selected)}</select>
        <button class="square" data-action="open-model-manager" data-target="${prefix}" title="Manage models">...</button>
      </div>
      <div class="quick-pair">
        <label class="mini-label">${uiText("reader.temperature")}
          <input id="${prefix}-temperature" type="number" min="0" max="2" step="0.1" value="${escapeHtml(temperature)}">
        </label>
        <label class="mini-label">${uiText("reader.thinking")}
          <select id="${prefix}-thinking-level">${optionsMarkup(levels, thinking, levelLabel)}</select>
        </label>
      </div>
    </div>`;
}

export function translationControlsMarkup(): string {
  const d = appState.settingsDraft;
  return controls("builtin", d.temperature, d.thinking_level, BUILTIN_LEVELS);
}

export function visionControlsMarkup(): string {
  const d = appState.settingsDraft;
  return controls("vision", d.vision_temperature, d.vision_thinking_level, VISION_LEVELS);
}

interface QuickControl {
  id: string;
  field: DraftTextField;
  /** Status shown at once for a select's change; none for a temperature field. */
  status?: (value: string) => string;
  message: (value: string) => string;
}

const QUICK_CONTROLS: QuickControl[] = [
  { id: "builtin-model", field: "model", status: (m) => `Built-in model: ${isolate(m)}`, message: (m) => `Built-in model: ${isolate(m)}` },
  { id: "builtin-temperature", field: "temperature", message: () => "Built-in runtime saved." },
  { id: "builtin-thinking-level", field: "thinking_level", status: (l) => `Built-in thinking: ${l}`, message: () => "Built-in runtime saved." },
  { id: "vision-model", field: "vision_model", status: (m) => `Vision model: ${isolate(m)}`, message: (m) => `Vision model: ${isolate(m)}` },
  { id: "vision-temperature", field: "vision_temperature", message: () => "Vision runtime saved." },
  { id: "vision-thinking-level", field: "vision_thinking_level", status: (l) => `Vision thinking: ${l}`, message: () => "Vision runtime saved." },
];

function bindQuickControl(root: HTMLElement, control: QuickControl): void {
  const element = root.querySelector<HTMLInputElement | HTMLSelectElement>(`#${control.id}`);
  if (!element) return;
  if (element instanceof HTMLSelectElement) {
    element.addEventListener("change", () => {
      appState.settingsDraft[control.field] = element.value;
      setStatusText(control.status!(element.value));
      void saveSettingsSerialized(control.message(element.value), true);
    });
    return;
  }
  bindSaveOnLeave(element, control.field, (value) => void saveSettingsSerialized(control.message(value), true));
}

export const quickControls: UiModule = {
  bindControls: (root) => {
    for (const control of QUICK_CONTROLS) bindQuickControl(root, control);
  },
};

// Model, temperature and thinking controls of the sidebar's translation and vision cards
// (placeholder markup; their listeners and the auto-save come later).

import { uiText } from "../core/app";
import { appState } from "../core/state";
import { escapeHtml } from "../core/html";
import type { UiModule } from "../core/ui_module";

function options(values: readonly string[], selected: string): string {
  return values
    .map((value) => `<option value="${escapeHtml(value)}"${value === selected ? " selected" : ""}>${escapeHtml(value)}</option>`)
    .join("");
}

function controls(prefix: "builtin" | "vision", model: string, temperature: string, thinking: string, levels: string[]) {
  const modelLabel = prefix === "builtin" ? uiText("reader.model") : uiText("reader.visionModel");
  return `
    <div class="quick-controls">
      <label class="mini-label" for="${prefix}-model">${modelLabel}</label>
      <div class="model-row">
        <select id="${prefix}-model">${options([model], model)}</select>
        <button class="square" data-action="open-model-manager" data-target="${prefix}" title="Manage models">...</button>
      </div>
      <div class="quick-pair">
        <label class="mini-label">${uiText("reader.temperature")}
          <input id="${prefix}-temperature" type="number" min="0" max="2" step="0.1" value="${escapeHtml(temperature)}">
        </label>
        <label class="mini-label">${uiText("reader.thinking")}
          <select id="${prefix}-thinking-level">${options(levels, thinking)}</select>
        </label>
      </div>
    </div>`;
}

export function translationControlsMarkup(): string {
  const d = appState.settingsDraft;
  return controls("builtin", d.model, d.temperature, d.thinking_level, ["off", "low", "medium", "high"]);
}

export function visionControlsMarkup(): string {
  const d = appState.settingsDraft;
  return controls("vision", d.vision_model, d.vision_temperature, d.vision_thinking_level, ["low", "medium", "high"]);
}

export const quickControls: UiModule = {};

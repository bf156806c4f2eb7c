// Model manager dialog: the default and custom Gemini model names of one list, add and remove.

import "./model_manager.css";
import { setState, uiText } from "../core/app";
import { closedModelManager } from "../core/dialog_state";
import { appState, type ModelListTarget } from "../core/state";
import { escapeHtml, isolate } from "../core/html";
import type { DialogModule } from "../core/ui_module";
import { saveSettingsSerialized } from "./save_settings";
import { MODEL_LISTS, customModels, withModelAdded, withModelRemoved } from "./model_lists";

const LIST_NAMES: Record<ModelListTarget, string> = { builtin: "AI Build-in", vision: "Vision AI" };

function openTarget(): ModelListTarget {
  return appState.modelManager.target ?? "builtin";
}

function modelRows(target: ModelListTarget): string {
  const defaults = MODEL_LISTS[target].defaults.map(
    (name) => `<li class="model-row-item"><span class="model-name">${escapeHtml(name)}</span><span class="model-default">Default</span></li>`,
  );
  const custom = customModels(appState.settingsDraft, target).map(
    (name) => `<li class="model-row-item"><span class="model-name">${escapeHtml(name)}</span>
      <button class="danger" data-action="remove-managed-model" data-model="${escapeHtml(name)}">Remove</button></li>`,
  );
  const empty = custom.length ? "" : `<li class="model-empty">No custom models yet.</li>`;
  return `<ul class="model-list">${defaults.join("")}${custom.join("")}${empty}</ul>`;
}

function render(): string {
  const target = openTarget();
  return `
    <div class="modal-backdrop" data-action="close-model-manager">
      <section class="modal model-manager" role="dialog" aria-label="Manage Gemini models" data-modal="model-manager">
        <div class="model-manager-head">
          <div>
            <p class="eyebrow">Gemini Models</p>
            <h2>Model Manager</h2>
            <p class="field-help">Adding here selects the model for ${LIST_NAMES[target]}.</p>
          </div>
          <button class="secondary" data-action="close-model-manager">Close</button>
        </div>
        <div class="field">
          <label for="model-manager-input">Add Custom Model</label>
          <div class="model-add-row">
            <input id="model-manager-input" type="text" autocomplete="off" placeholder="${escapeHtml(uiText("modelManager.placeholder"))}" value="${escapeHtml(appState.modelManager.input)}">
            <button class="primary square" data-action="add-managed-model">+</button>
          </div>
        </div>
        ${modelRows(target)}
      </section>
    </div>`;
}

function addModel(): void {
  const name = appState.modelManager.input.trim();
  if (!name) {
    setState({ status: uiText("modelManager.blankName") });
    return;
  }
  const settingsDraft = withModelAdded(appState.settingsDraft, openTarget(), name);
  setState({ settingsDraft, status: `Added ${isolate(name)}.`, modelManager: { ...appState.modelManager, input: "" } });
  void saveSettingsSerialized(`Added model ${isolate(name)}.`);
}

function removeModel(name: string | undefined): void {
  if (name === undefined) return;
  const settingsDraft = withModelRemoved(appState.settingsDraft, openTarget(), name);
  setState({ settingsDraft, status: `Removed ${isolate(name)}.` });
  void saveSettingsSerialized(`Removed model ${isolate(name)}.`);
}

function bindInput(root: HTMLElement): void {
  const input = root.querySelector<HTMLInputElement>("#model-manager-input");
  if (!input) return;
  input.addEventListener("input", () => {
    appState.modelManager.input = input.value;
  });
  input.addEventListener("keydown", (event) => {
    if (event.key === "Enter") {
      event.preventDefault();
      addModel();
    }
  });
}

export const modelManagerDialog: DialogModule = {
  isOpen: () => appState.modelManager.open,
  render,
  actions: {
    "open-model-manager": ({ target }) => {
      if (target !== "builtin" && target !== "vision") return;
      setState({ modelManager: { open: true, target, input: "" }, status: "Manage Gemini models." });
    },
    "close-model-manager": () => setState({ modelManager: closedModelManager() }),
    "add-managed-model": addModel,
    "remove-managed-model": ({ model }) => removeModel(model),
  },
  bindControls: bindInput,
};

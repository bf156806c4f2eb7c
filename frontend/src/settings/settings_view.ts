// Settings view: interface language, API key, languages, prompts and rendering, each saved
// automatically on leaving a field or changing a choice.

import "./settings_view.css";
import { setState, uiText } from "../core/app";
import { appState, type SettingsDraft } from "../core/state";
import { DEFAULT_BASE_SYSTEM_PROMPT, LANGUAGE_NAMES } from "../core/defaults";
import { escapeHtml } from "../core/html";
import type { ViewModule } from "../core/ui_module";
import { UI_LOCALES } from "../i18n/locale";
import { loadSettings } from "./load_settings";
import { targetLanguageRule } from "./target_language";
import { saveSettingsSerialized } from "./save_settings";
import { sourceLanguageRule, type DraftTextField } from "./settings_draft";
import { optionsMarkup } from "./quick_controls";
import { bindChange, bindSaveOnLeave } from "./field_binding";
import { CLEANUP_MODES, GROUPING_STRENGTHS, TEXT_FIT_MODES, TEXT_WEIGHTS } from "../core/render_settings";

const OFF = "off";

function localeOptions(): string {
  return UI_LOCALES.map(
    ({ code, label }) =>
      `<option value="${code}"${code === appState.uiLocale ? " selected" : ""}>${escapeHtml(label)}</option>`,
  ).join("");
}

/** The line under the key field: the masked form of the stored key, never the key. */
export function apiKeyNote(): string {
  const settings = appState.settings;
  if (!settings?.has_api_key) return "No API key saved";
  const label = settings.api_key_source === "dev_fallback" ? "Dev fallback key" : "Saved key";
  return `${label}: ${settings.masked_api_key || "saved"}`;
}

function help(key: string, className = "field-help"): string {
  return `<p class="${className}">${uiText(key)}</p>`;
}

function promptField(id: string, key: string, field: DraftTextField, extraClass = ""): string {
  return `
    <div class="field">
      <label for="${id}">${uiText(key)}</label>
      ${help(`${key}Help`)}
      ${help(`${key}Example`, "field-help field-example")}
      <textarea id="${id}" class="${extraClass}" placeholder="${escapeHtml(uiText(`${key}Placeholder`))}">${escapeHtml(
        appState.settingsDraft[field],
      )}</textarea>
    </div>`;
}

function numberControl(id: string, key: string, field: DraftTextField, min: number, max: number, step: number): string {
  return `
    <label class="render-control" for="${id}"><span>${uiText(key)}</span>
      <input id="${id}" type="number" min="${min}" max="${max}" step="${step}" value="${escapeHtml(appState.settingsDraft[field])}">
    </label>`;
}

function selectControl(
  id: string,
  key: string,
  names: readonly string[],
  selected: string,
  label: (name: string) => string = (name) => name,
): string {
  return `
    <label class="render-control" for="${id}"><span>${uiText(key)}</span>
      <select id="${id}">${optionsMarkup(names, selected, label)}</select>
    </label>`;
}

/** A vocabulary name's text: `prefix` and the name in capitalised words ("white_fill" → "WhiteFill"). */
function optionText(prefix: string): (name: string) => string {
  const words = (name: string) => name.split("_").map((word) => word.charAt(0).toUpperCase() + word.slice(1)).join("");
  return (name) => uiText(`${prefix}${words(name)}`);
}

function groupingValue(draft: SettingsDraft): string {
  return draft.group_text_blocks ? draft.grouping_aggressiveness : OFF;
}

function renderingSection(): string {
  const d = appState.settingsDraft;
  const helpLines = [
    "settings.helpTextFitReadable",
    "settings.helpTextFitBalanced",
    "settings.helpTextFitStrict",
    "settings.helpGroupingOff",
    "settings.helpGroupingConservative",
    "settings.helpGroupingBalanced",
    "settings.helpGroupingAggressive",
    "settings.helpCleanupMode",
    "settings.helpTextInpaint",
    "settings.helpOutlineSize",
    "settings.helpOutlineColor",
  ];
  return `
    <div class="field rendering-field">
      <label>${uiText("settings.rendering")}</label>
      <div class="render-grid">
        ${numberControl("settings-min-font", "settings.minFont", "min_font_size", 8, 72, 1)}
        ${numberControl("settings-max-font", "settings.maxFont", "max_font_size", 8, 96, 1)}
        ${numberControl("settings-font-scale", "settings.fontScale", "font_scale", 0.5, 2, 0.05)}
        ${numberControl("settings-line-spacing", "settings.lineSpacing", "line_spacing", 0.8, 2, 0.05)}
        ${selectControl("settings-text-weight", "settings.textWeight", TEXT_WEIGHTS, d.text_weight)}
        ${selectControl("settings-text-fit-mode", "settings.textFit", TEXT_FIT_MODES, d.text_fit_mode, optionText("settings.option"))}
        ${selectControl("settings-ocr-grouping", "settings.ocrGrouping", [OFF, ...GROUPING_STRENGTHS], groupingValue(d), optionText("settings.option"))}
        ${selectControl("settings-cleanup-mode", "settings.cleanupMode", CLEANUP_MODES, d.render_cleanup_mode, optionText("settings.cleanup"))}
        ${numberControl("settings-text-outline-width", "settings.outlineSize", "text_outline_width", 0, 40, 1)}
        <label class="render-control" for="settings-text-outline-color"><span>${uiText("settings.outlineColor")}</span>
          <input id="settings-text-outline-color" type="color" value="${escapeHtml(d.text_outline_color)}">
        </label>
      </div>
      <div class="render-help">${helpLines.map((key) => help(key)).join("")}</div>
      <label class="check-row" for="settings-debug-bbox">
        <input id="settings-debug-bbox" type="checkbox"${d.debug_bbox_overlay ? " checked" : ""}>
        <span>${uiText("settings.debugBBox")}</span>
      </label>
      ${help("settings.debugBBoxHelp")}
      ${help("settings.debugBBoxExample", "field-help field-example")}
    </div>`;
}

function render(): string {
  const d = appState.settingsDraft;
  return `
    <main class="workspace settings-workspace">
      <section class="reader-header">
        <div><p class="eyebrow">${uiText("settings.eyebrow")}</p><h2>${uiText("settings.title")}</h2></div>
        <button class="secondary" data-action="refresh-settings">${uiText("common.refresh")}</button>
      </section>
      <section class="settings-panel">
        <div class="field">
          <label for="settings-ui-locale">${uiText("settings.interfaceLanguage")}</label>
          <select id="settings-ui-locale">${localeOptions()}</select>
          ${help("settings.interfaceLanguageHelp")}
        </div>
        <div class="field">
          <label for="settings-api-key">${uiText("settings.apiKey")}</label>
          <input id="settings-api-key" type="password" autocomplete="off" spellcheck="false"
            placeholder="${escapeHtml(uiText("settings.apiKeyPlaceholder"))}" value="${escapeHtml(d.api_key)}">
          <p class="field-help api-key-note">${escapeHtml(apiKeyNote())}</p>
        </div>
        <div class="field">
          <label for="settings-source-language">${uiText("settings.sourceLanguage")}</label>
          <select id="settings-source-language">${optionsMarkup(LANGUAGE_NAMES, d.source_language)}</select>
          ${help("settings.sourceLanguageHelp")}
        </div>
        <div class="field">
          <label for="settings-target-language">${uiText("settings.targetLanguage")}</label>
          <select id="settings-target-language">${optionsMarkup(LANGUAGE_NAMES, targetLanguageRule(d.target_language))}</select>
        </div>
        ${promptField("settings-ocr-note", "settings.ocrTextNote", "ocr_text_note")}
        ${promptField("settings-custom-prompt", "settings.customPrompt", "custom_system_prompt")}
        ${promptField("settings-base-prompt", "settings.basePrompt", "base_system_prompt", "base-prompt")}
        ${renderingSection()}
        <div class="settings-actions">
          <button class="secondary" data-action="reset-base-prompt">${uiText("settings.resetBasePrompt")}</button>
        </div>
      </section>
    </main>`;
}

function saveDefault(): void {
  void saveSettingsSerialized();
}

/** Text fields and the colour picker: typing edits the draft, leaving saves. */
const SAVE_ON_LEAVE: [string, DraftTextField][] = [
  ["settings-api-key", "api_key"],
  ["settings-ocr-note", "ocr_text_note"],
  ["settings-custom-prompt", "custom_system_prompt"],
  ["settings-base-prompt", "base_system_prompt"],
  ["settings-min-font", "min_font_size"],
  ["settings-max-font", "max_font_size"],
  ["settings-font-scale", "font_scale"],
  ["settings-line-spacing", "line_spacing"],
  ["settings-text-outline-width", "text_outline_width"],
  ["settings-text-outline-color", "text_outline_color"],
];

/** Selects that store their value, through a rule where the field has one, and save. */
const SAVE_ON_CHANGE: [string, DraftTextField, (value: string) => string][] = [
  ["settings-source-language", "source_language", sourceLanguageRule],
  ["settings-target-language", "target_language", targetLanguageRule],
  ["settings-text-weight", "text_weight", (value) => value],
  ["settings-text-fit-mode", "text_fit_mode", (value) => value],
  ["settings-cleanup-mode", "render_cleanup_mode", (value) => value],
];

function chooseGrouping(value: string): void {
  const draft = appState.settingsDraft;
  draft.group_text_blocks = value !== OFF;
  draft.grouping_aggressiveness = value === OFF ? "balanced" : value;
  saveDefault();
}

function bindControls(root: HTMLElement): void {
  const field = <T extends Element>(id: string) => root.querySelector<T>(`#${id}`);
  for (const [id, key] of SAVE_ON_LEAVE) {
    bindSaveOnLeave(field<HTMLInputElement>(id), key, saveDefault);
  }
  for (const [id, key, rule] of SAVE_ON_CHANGE) {
    bindChange(field<HTMLSelectElement>(id), (select) => {
      appState.settingsDraft[key] = rule(select.value);
      saveDefault();
    });
  }
  bindChange(field<HTMLSelectElement>("settings-ocr-grouping"), (select) => chooseGrouping(select.value));
  bindChange(field<HTMLInputElement>("settings-debug-bbox"), (box) => {
    appState.settingsDraft.debug_bbox_overlay = box.checked;
    saveDefault();
  });
}

function resetBasePrompt(): void {
  const message = "Base System Prompt reset.";
  setState({ settingsDraft: { ...appState.settingsDraft, base_system_prompt: DEFAULT_BASE_SYSTEM_PROMPT }, status: message });
  void saveSettingsSerialized(message);
}

export const settingsView: ViewModule = {
  render,
  actions: {
    "refresh-settings": loadSettings,
    "reset-base-prompt": resetBasePrompt,
  },
  bindControls,
};

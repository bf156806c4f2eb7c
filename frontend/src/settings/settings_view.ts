// Settings view (placeholder: the interface language only; the other fields come later).

import { uiText } from "../core/app";
import { appState } from "../core/state";
import { escapeHtml } from "../core/html";
import type { ViewModule } from "../core/ui_module";
import { UI_LOCALES } from "../i18n/locale";
import { loadSettings } from "./load_settings";

function localeOptions(): string {
  return UI_LOCALES.map(
    ({ code, label }) =>
      `<option value="${code}"${code === appState.uiLocale ? " selected" : ""}>${escapeHtml(label)}</option>`,
  ).join("");
}

export const settingsView: ViewModule = {
  render: () => `
    <main class="workspace settings-workspace">
      <section class="reader-header">
        <div><p class="eyebrow">${uiText("settings.eyebrow")}</p><h2>${uiText("settings.title")}</h2></div>
        <button class="secondary" data-action="refresh-settings">${uiText("common.refresh")}</button>
      </section>
      <section class="settings-panel">
        <div class="field">
          <label for="settings-ui-locale">${uiText("settings.interfaceLanguage")}</label>
          <select id="settings-ui-locale">${localeOptions()}</select>
          <p class="field-help">${uiText("settings.interfaceLanguageHelp")}</p>
        </div>
      </section>
    </main>`,
  actions: {
    "refresh-settings": loadSettings,
  },
};

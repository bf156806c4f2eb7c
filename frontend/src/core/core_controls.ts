// Actions and controls of the core: the view tabs, the fit buttons and the interface language.

import { setState } from "./app";
import type { UiModule } from "./ui_module";
import { localeText, normalizeLocale, storeLocale } from "../i18n/locale";
import { refreshLibrary } from "../reader/library_refresh";
import { loadSettings } from "../settings/load_settings";

function bindLocaleSelect(root: HTMLElement): void {
  const select = root.querySelector<HTMLSelectElement>("#settings-ui-locale");
  select?.addEventListener("change", () => {
    const code = normalizeLocale(select.value);
    storeLocale(code);
    setState({ uiLocale: code, status: localeText(code, "status.languageSaved") });
  });
}

export const coreControls: UiModule = {
  actions: {
    "view-reader": () => setState({ view: "reader" }),
    "view-library": async () => {
      setState({ view: "library" });
      await refreshLibrary();
    },
    "view-manual": () => setState({ view: "manual" }),
    "view-settings": async () => {
      setState({ view: "settings" });
      await loadSettings();
    },
    "fit-height": () => setState({ fitMode: "height" }),
    "fit-width": () => setState({ fitMode: "width" }),
  },
  bindControls: bindLocaleSelect,
};


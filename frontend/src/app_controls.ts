// Actions and controls of the whole page: the view tabs, the fit buttons and the interface language.

import { setState } from "./core/app";
import { refreshLibrary } from "./core/library_refresh";
import type { UiModule } from "./core/ui_module";
import { localeText, normalizeLocale, storeLocale } from "./i18n/locale";
import { loadSettings } from "./settings/load_settings";

function bindLocaleSelect(root: HTMLElement): void {
  const select = root.querySelector<HTMLSelectElement>("#settings-ui-locale");
  select?.addEventListener("change", () => {
    const code = normalizeLocale(select.value);
    storeLocale(code);
    setState({ uiLocale: code, status: localeText(code, "status.languageSaved") });
  });
}

export const appControls: UiModule = {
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


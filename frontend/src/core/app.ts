// The render loop: setState copies a patch into appState and redraws the whole page.

import { appState, type AppState, type ViewName } from "./state";
import { captureScroll, restoreScroll, trackScroll } from "./scroll_memory";
import { updateFitHeight } from "./fit_height";
import { captureFocus } from "./focus_memory";
import { placeFocus } from "./dialog_focus";
import type { UiModule, UiRegistry } from "./ui_module";
import { localeText } from "../i18n/locale";

let registry: UiRegistry | null = null;

export function installUi(ui: UiRegistry): void {
  registry = ui;
}

export function uiModules(): UiModule[] {
  if (!registry) return [];
  return [registry.sidebar, ...Object.values(registry.views), ...registry.dialogs, ...registry.controls];
}

export function uiText(key: string): string {
  return localeText(appState.uiLocale, key);
}

export function setState(patch: Partial<AppState>): void {
  Object.assign(appState, patch);
  renderApp();
}

function currentView(ui: UiRegistry) {
  const known: ViewName[] = ["reader", "library", "manual"];
  return known.includes(appState.view as ViewName) ? ui.views[appState.view as ViewName] : ui.views.settings;
}

function pageMarkup(ui: UiRegistry): string {
  const dialogs = ui.dialogs.filter((dialog) => dialog.isOpen()).map((dialog) => dialog.render());
  // Behind an open dialog nothing takes focus, clicks or keys.
  const inert = dialogs.length > 0 ? " inert" : "";
  return `<div class="app-shell"${inert}>${ui.sidebar.render()}${currentView(ui).render()}</div>${dialogs.join("")}`;
}

export function renderApp(): void {
  const root = document.getElementById("app");
  if (!root || !registry) return;
  const capture = captureScroll();
  const focus = captureFocus(root);
  root.innerHTML = pageMarkup(registry);
  for (const module of uiModules()) module.bindControls?.(root);
  placeFocus(root, focus);
  trackScroll(root);
  restoreScroll(capture);
  updateFitHeight();
}

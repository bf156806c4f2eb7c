// The render loop: setState copies a patch into appState and redraws the page; of its parts
// (sidebar, view, open dialogs) only those whose markup changed are replaced.

import { appState, type AppState, type ViewName } from "./state";
import { captureScroll, restoreScroll, trackScroll } from "./scroll_memory";
import { updateFitHeight } from "./fit_height";
import { runMarkClock } from "./mark_clock";
import { captureFocus } from "./focus_memory";
import { placeFocus } from "./dialog_focus";
import type { UiModule, UiRegistry } from "./ui_module";
import { drawParts, type PartMarkup } from "./page_parts";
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

/** Copies a patch into appState without drawing: for a caller that draws once after more work. */
export function patchState(patch: Partial<AppState>): void {
  Object.assign(appState, patch);
}

function currentView(ui: UiRegistry) {
  const known: ViewName[] = ["reader", "library", "manual"];
  return known.includes(appState.view as ViewName) ? ui.views[appState.view as ViewName] : ui.views.settings;
}

function shellParts(ui: UiRegistry): PartMarkup[] {
  return [
    { key: "sidebar", markup: ui.sidebar.render() },
    { key: `view-${appState.view}`, markup: currentView(ui).render() },
  ];
}

function dialogParts(ui: UiRegistry): PartMarkup[] {
  return ui.dialogs.flatMap((dialog, index) => (dialog.isOpen() ? [{ key: `dialog-${index}`, markup: dialog.render() }] : []));
}

/** The shell and the dialogs' box, made anew when anything else replaced the root's content. */
function frame(root: HTMLElement): [Element, Element] {
  const [shell, dialogs] = [root.children[0], root.children[1]];
  if (shell?.classList.contains("app-shell") && dialogs?.classList.contains("app-dialogs")) return [shell, dialogs];
  root.innerHTML = `<div class="app-shell"></div><div class="app-dialogs"></div>`;
  return [root.children[0], root.children[1]];
}

export function renderApp(): void {
  const root = document.getElementById("app");
  if (!root || !registry) return;
  const capture = captureScroll();
  const focus = captureFocus(root);
  const [shell, dialogs] = frame(root);
  const openDialogs = dialogParts(registry);
  const fresh = [...drawParts(shell, shellParts(registry)), ...drawParts(dialogs, openDialogs)];
  for (const part of fresh) {
    for (const module of uiModules()) module.bindControls?.(part as HTMLElement);
    trackScroll(part);
  }
  // Behind an open dialog nothing takes focus, clicks or keys.
  shell.toggleAttribute("inert", openDialogs.length > 0);
  placeFocus(root, focus);
  restoreScroll(capture);
  updateFitHeight();
  runMarkClock();
}

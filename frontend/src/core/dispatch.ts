// Click dispatch through the data-action attribute.

import { uiModules } from "./app";
import type { ActionContext, ActionHandler } from "./ui_module";

function findHandler(action: string): ActionHandler | undefined {
  for (const module of uiModules()) {
    const handler = module.actions?.[action];
    if (handler) return handler;
  }
  return undefined;
}

function contextOf(element: HTMLElement): ActionContext {
  const data = element.dataset;
  return { element, id: data.id, page: data.page, group: data.group, target: data.target, model: data.model };
}

export async function dispatchAction(element: HTMLElement, event: Event): Promise<void> {
  // A click inside a dialog bubbles to its backdrop; only a click on the backdrop itself closes it.
  if (element.classList.contains("modal-backdrop") && event.target !== element) return;
  const handler = findHandler(element.dataset.action ?? "");
  if (!handler) return;
  try {
    await handler(contextOf(element));
  } catch {
    // callCommand has already shown a command failure; the handler just stops.
  }
}

export function bindActions(root: HTMLElement): void {
  for (const element of root.querySelectorAll<HTMLElement>("[data-action]")) {
    element.addEventListener("click", (event) => void dispatchAction(element, event));
  }
}

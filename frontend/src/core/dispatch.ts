// Click dispatch through the data-action attribute. One listener on the root serves every
// element the render loop draws, so a render attaches no click listeners of its own.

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
  // A click inside a dialog reaches its backdrop; only a click on the backdrop itself closes it.
  if (element.classList.contains("modal-backdrop") && event.target !== element) return;
  await runAction(element);
}

/** Runs the action an element carries, as a click on it does. */
export async function runAction(element: HTMLElement): Promise<void> {
  if (element.matches(":disabled")) return;
  const handler = findHandler(element.dataset.action ?? "");
  if (!handler) return;
  try {
    await handler(contextOf(element));
  } catch {
    // callCommand has already shown a command failure; the handler just stops.
  }
}

export function listenForActions(root: HTMLElement): () => void {
  const onClick = (event: MouseEvent) => {
    const target = event.target instanceof Element ? event.target : null;
    const element = target?.closest<HTMLElement>("[data-action]");
    if (element && root.contains(element)) void dispatchAction(element, event);
  };
  root.addEventListener("click", onClick);
  return () => root.removeEventListener("click", onClick);
}

// The shape every view, dialog and control group plugs into the render loop with.

import type { ViewName } from "./state";

export interface ActionContext {
  element: HTMLElement;
  id?: string;
  page?: string;
  group?: string;
  target?: string;
  model?: string;
}

export type ActionHandler = (context: ActionContext) => unknown;

export interface UiModule {
  /** Click handlers by `data-action`. */
  actions?: Record<string, ActionHandler>;
  /** Attaches the listeners of the form controls this module drew (called after every render). */
  bindControls?(root: HTMLElement): void;
}

export interface ViewModule extends UiModule {
  render(): string;
}

export interface DialogModule extends UiModule {
  isOpen(): boolean;
  render(): string;
}

export interface UiRegistry {
  sidebar: ViewModule;
  views: Record<ViewName, ViewModule>;
  /** Drawn after the shell, in this order, each while open. */
  dialogs: DialogModule[];
  /** Modules with actions or controls but no markup of their own. */
  controls: UiModule[];
}

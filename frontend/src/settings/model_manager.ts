// Model manager dialog (placeholder: opens and closes; the lists come later).

import { setState } from "../core/app";
import { appState, type ModelListTarget } from "../core/state";
import type { DialogModule } from "../core/ui_module";

export const modelManagerDialog: DialogModule = {
  isOpen: () => appState.modelManagerOpen,
  render: () => `
    <div class="modal-backdrop" data-action="close-model-manager">
      <section class="modal" role="dialog" aria-label="Manage Gemini models" data-modal="model-manager">
        <p class="eyebrow">Gemini Models</p>
        <h2>Model Manager</h2>
        <div class="modal-actions"><button class="secondary" data-action="close-model-manager">Close</button></div>
      </section>
    </div>`,
  actions: {
    "open-model-manager": ({ target }) => {
      if (target !== "builtin" && target !== "vision") return;
      setState({ modelManagerOpen: true, modelManagerTarget: target as ModelListTarget, modelManagerInput: "" });
    },
    "close-model-manager": () => setState({ modelManagerOpen: false, modelManagerTarget: null, modelManagerInput: "" }),
  },
};

// Web-import dialog (placeholder: opens with the URL; titles, checks and the import come later).

import { setState, uiText } from "../core/app";
import { appState } from "../core/state";
import { escapeHtml } from "../core/html";
import type { DialogModule } from "../core/ui_module";
import { refreshLibrary } from "../reader/library_refresh";

const CLOSED = {
  webImportModalOpen: false,
  webImportUrl: "",
  webImportMangaTitle: "",
  webImportChapterTitle: "",
  webImportIsProcessing: false,
  webImportMatchHint: "",
  webImportError: "",
};

export async function openWebImportDialog(url: string): Promise<void> {
  await refreshLibrary();
  setState({ ...CLOSED, webImportModalOpen: true, webImportUrl: url, status: uiText("webImport.statusReady") });
}

export const webImportDialog: DialogModule = {
  isOpen: () => appState.webImportModalOpen,
  render: () => `
    <div class="modal-backdrop" data-action="close-web-import-modal">
      <section class="modal" role="dialog" aria-label="Import from Web URL">
        <p class="eyebrow">${uiText("webImport.eyebrow")}</p>
        <h2>${uiText("webImport.title")}</h2>
        <p class="field-help">${uiText("webImport.help")}</p>
        <div class="field"><label>URL</label><p class="plain-value">${escapeHtml(appState.webImportUrl)}</p></div>
        <div class="modal-actions">
          <button class="secondary" data-action="close-web-import-modal">${uiText("common.cancel")}</button>
        </div>
      </section>
    </div>`,
  actions: {
    "close-web-import-modal": () => {
      if (!appState.webImportIsProcessing) setState(CLOSED);
    },
  },
};

// Upload dialog (placeholder: opens and closes; file choice and upload come later).

import { setState, uiText } from "../core/app";
import { appState } from "../core/state";
import type { DialogModule } from "../core/ui_module";

const CLOSED = {
  uploadModalOpen: false,
  uploadMangaTitle: "",
  uploadChapterTitle: "",
  uploadSelectedFilePaths: [],
  uploadIsProcessing: false,
};

export const uploadDialog: DialogModule = {
  isOpen: () => appState.uploadModalOpen,
  render: () => `
    <div class="modal-backdrop" data-action="close-upload-modal">
      <section class="modal" role="dialog" aria-label="Upload files">
        <p class="eyebrow">${uiText("upload.eyebrow")}</p>
        <h2>${uiText("upload.title")}</h2>
        <p class="field-help">${uiText("upload.help")}</p>
        <div class="modal-actions">
          <button class="secondary" data-action="close-upload-modal">${uiText("common.cancel")}</button>
        </div>
      </section>
    </div>`,
  actions: {
    "open-upload-modal": () => setState({ uploadModalOpen: true }),
    "close-upload-modal": () => {
      if (!appState.uploadIsProcessing) setState(CLOSED);
    },
  },
};

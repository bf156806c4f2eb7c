// Library view (placeholder: lists the chapters; groups, open and delete come later).

import { uiText } from "../core/app";
import { appState } from "../core/state";
import { escapeHtml } from "../core/html";
import type { ViewModule } from "../core/ui_module";
import { refreshLibrary } from "../reader/library_refresh";

export const libraryView: ViewModule = {
  render: () => `
    <main class="workspace library-workspace">
      <section class="reader-header">
        <div><p class="eyebrow">${uiText("library.eyebrow")}</p><h2>${uiText("library.title")}</h2></div>
        <button class="secondary" data-action="refresh-library">${uiText("common.refresh")}</button>
      </section>
      <section class="library-list">
        ${appState.library.map((row) => `<p>${escapeHtml(row.title)}</p>`).join("") || "<p>No local Manga files yet.</p>"}
      </section>
    </main>`,
  actions: {
    "refresh-library": refreshLibrary,
  },
};

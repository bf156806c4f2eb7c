// Manual view (placeholder: the header; the guide comes later).

import type { ViewModule } from "../core/ui_module";

export const manualView: ViewModule = {
  render: () => `
    <main class="workspace manual-workspace">
      <section class="reader-header"><div><p class="eyebrow">Help</p><h2>Manual</h2></div></section>
      <section class="manual-panel"></section>
    </main>`,
};

// Every view, dialog and control group of the page: the one place a new one is added.

import type { UiRegistry } from "./core/ui_module";
import { appControls } from "./app_controls";
import { sidebar } from "./reader/sidebar";
import { readerView } from "./reader/reader_view";
import { jobActions } from "./reader/job_actions";
import { libraryView } from "./library/library_view";
import { uploadDialog } from "./library/upload_dialog";
import { webImportDialog } from "./library/web_import_dialog";
import { settingsView } from "./settings/settings_view";
import { quickControls } from "./settings/quick_controls";
import { modelManagerDialog } from "./settings/model_manager";
import { manualView } from "./manual/manual_view";
import { visionControls } from "./vision/vision_card";

export function uiRegistry(): UiRegistry {
  return {
    sidebar,
    views: { reader: readerView, library: libraryView, manual: manualView, settings: settingsView },
    dialogs: [modelManagerDialog, uploadDialog, webImportDialog],
    controls: [appControls, jobActions, quickControls, visionControls],
  };
}

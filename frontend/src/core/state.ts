// The one state object every view is drawn from, and its initial values.

import type {
  ChapterListItem,
  ChapterMeta,
  OcrOverlayResult,
  SettingsResponse,
  TaskProgressEvent,
} from "./records";
import { DEFAULT_BASE_SYSTEM_PROMPT, DEFAULT_MODEL } from "./defaults";
import {
  closedModelManager,
  closedUploadDialog,
  closedWebImportDialog,
  type ModelManagerState,
  type UploadDialogState,
  type WebImportDialogState,
} from "./dialog_state";
import type { JobRun } from "./job_run";
import { storedLocale, type UiLocale } from "../i18n/locale";
import { renderDraftDefaults, type RenderDraft } from "./render_settings";

export type ViewName = "reader" | "library" | "manual" | "settings";
export type FitMode = "height" | "width";
export type { ModelListTarget } from "./dialog_state";

export interface Point {
  x: number;
  y: number;
}

export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

/** Editable copy of the settings; number fields hold the text of their control. */
export interface SettingsDraft extends RenderDraft {
  api_key: string;
  model: string;
  vision_model: string;
  custom_builtin_models: string[];
  custom_vision_models: string[];
  base_system_prompt: string;
  custom_system_prompt: string;
  target_language: string;
  source_language: string;
  ocr_text_note: string;
  temperature: string;
  thinking_level: string;
  vision_temperature: string;
  vision_thinking_level: string;
}

export interface AppState {
  view: ViewName | string;
  uiLocale: UiLocale;
  url: string;
  fitMode: FitMode;
  isRunning: boolean;
  stopRequested: boolean;
  /** The running job, or the last one and how it ended; null before the first. */
  job: JobRun | null;
  status: string;
  currentChapter: ChapterMeta | null;
  /** The URL the shown page image is drawn from: a blob: URL made as it arrived, or its data URL. */
  currentImage: string | null;
  selectedPage: number;
  library: ChapterListItem[];
  expandedLibraryGroups: Record<string, boolean>;
  pendingDeleteChapterId: string | null;
  settings: SettingsResponse | null;
  settingsDraft: SettingsDraft;
  visionMode: boolean;
  visionOverlay: OcrOverlayResult | null;
  visionSelection: Rect | null;
  visionDragStart: Point | null;
  selectedVisionIds: string[];
  taskProgress: TaskProgressEvent | null;
  modelManager: ModelManagerState;
  upload: UploadDialogState;
  webImport: WebImportDialogState;
  log: string[];
}

export const INITIAL_LOG_LINE = "Ready to translate a chapter.";

export function initialSettingsDraft(): SettingsDraft {
  return {
    api_key: "",
    model: DEFAULT_MODEL,
    vision_model: DEFAULT_MODEL,
    custom_builtin_models: [],
    custom_vision_models: [],
    base_system_prompt: DEFAULT_BASE_SYSTEM_PROMPT,
    custom_system_prompt: "",
    target_language: "Thai",
    source_language: "English",
    ocr_text_note: "",
    temperature: "0.5",
    thinking_level: "off",
    vision_temperature: "0.5",
    vision_thinking_level: "low",
    ...renderDraftDefaults(),
  };
}

export function initialAppState(): AppState {
  return {
    view: "reader",
    uiLocale: storedLocale(),
    url: "",
    fitMode: "height",
    isRunning: false,
    stopRequested: false,
    job: null,
    status: "Ready",
    currentChapter: null,
    currentImage: null,
    selectedPage: 0,
    library: [],
    expandedLibraryGroups: {},
    pendingDeleteChapterId: null,
    settings: null,
    settingsDraft: initialSettingsDraft(),
    visionMode: false,
    visionOverlay: null,
    visionSelection: null,
    visionDragStart: null,
    selectedVisionIds: [],
    taskProgress: null,
    modelManager: closedModelManager(),
    upload: closedUploadDialog(),
    webImport: closedWebImportDialog(),
    log: [INITIAL_LOG_LINE],
  };
}

/** The page's one state object; created when the script loads. */
export const appState: AppState = initialAppState();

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
export interface SettingsDraft {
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
  min_font_size: string;
  max_font_size: string;
  font_scale: string;
  line_spacing: string;
  text_weight: string;
  group_text_blocks: boolean;
  debug_bbox_overlay: boolean;
  grouping_aggressiveness: string;
  text_fit_mode: string;
  render_cleanup_mode: string;
  text_outline_width: string;
  text_outline_color: string;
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
    min_font_size: "14",
    max_font_size: "34",
    font_scale: "0.86",
    line_spacing: "0.92",
    text_weight: "bold",
    group_text_blocks: true,
    debug_bbox_overlay: true,
    grouping_aggressiveness: "balanced",
    text_fit_mode: "balanced",
    render_cleanup_mode: "text_inpaint",
    text_outline_width: "20",
    text_outline_color: "#ffffff",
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

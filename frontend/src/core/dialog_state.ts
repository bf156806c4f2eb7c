// The dialogs' slices of the state. A closed dialog holds its initial value, so closing one is
// setting its slice back to it and nothing typed in one visit shows in the next.

export type ModelListTarget = "builtin" | "vision";

export interface UploadDialogState {
  open: boolean;
  mangaTitle: string;
  chapterTitle: string;
  selectedFilePaths: string[];
  isProcessing: boolean;
  /** The dialog's error line: a refused check or a failed command. */
  error: string;
}

export interface WebImportDialogState {
  open: boolean;
  url: string;
  mangaTitle: string;
  chapterTitle: string;
  isProcessing: boolean;
  matchHint: string;
  error: string;
}

export interface ModelManagerState {
  open: boolean;
  target: ModelListTarget | null;
  input: string;
}

export function closedUploadDialog(): UploadDialogState {
  return { open: false, mangaTitle: "", chapterTitle: "", selectedFilePaths: [], isProcessing: false, error: "" };
}

export function closedWebImportDialog(): WebImportDialogState {
  return { open: false, url: "", mangaTitle: "", chapterTitle: "", isProcessing: false, matchHint: "", error: "" };
}

export function closedModelManager(): ModelManagerState {
  return { open: false, target: null, input: "" };
}

// English interface texts: every key; the other dictionaries fall back to these.

export const TEXT_EN = {
  "nav.reader": "Reader",
  "nav.library": "Library",
  "nav.manual": "Manual",
  "nav.settings": "Settings",

  "common.close": "Close",
  "common.cancel": "Cancel",
  "common.refresh": "Refresh",
  "common.next": "Next",
  "common.selected": "selected",

  "sidebar.urlUpload": "URL/UPLOAD FILE",
  "sidebar.uploadFile": "Upload File",
  "sidebar.finished": "finished",
  "sidebar.noPageLoaded": "No page loaded",

  "reader.empty": "Paste a URL or upload images, then press Start.",
  "reader.translationCard": "AI BUILD-IN TRANSLATION",
  "reader.visionCard": "Vision AI",
  "reader.viewCard": "Reader View",
  "reader.model": "Model",
  "reader.visionModel": "Vision Model",
  "reader.temperature": "Temperature",
  "reader.thinking": "Thinking",
  "reader.start": "Start",
  "reader.stop": "Stop",
  "reader.clear": "Clear",
  "reader.retryPage": "Retry page",
  "reader.retryAll": "Retry all",
  "reader.resume": "Resume",
  "reader.repairPage": "Repair Page",
  "reader.visionFix": "Vision Fix",
  "reader.apply": "Apply",
  "reader.fitHeight": "Fit height",
  "reader.fitWidth": "Fit width",
  "reader.aiNotes": "AI notes",
  "reader.visionHint": "Applies to the next Retry page, Repair Page, or Vision Fix run.",
  "reader.blocksSelected": "blocks selected",

  "library.eyebrow": "Manga files",
  "library.title": "Local Library",

  "upload.eyebrow": "Local Import",
  "upload.title": "Upload File",
  "upload.help": "Images are copied into the app library and opened in Reader before translation.",
  "upload.libraryManga": "Library Manga",
  "upload.createNew": "Create new or type below",
  "upload.mangaTitle": "Manga Title",
  "upload.existingChapter": "Existing Chapter",
  "upload.chapterTitle": "Chapter Title",
  "upload.files": "Files",
  "upload.chooseFiles": "Choose PNG/JPG/WebP",
  "upload.noFiles": "No files selected.",
  "upload.upload": "Upload",
  "upload.uploading": "Uploading...",

  "webImport.eyebrow": "Web Import",
  "webImport.title": "Import from Web URL",
  "webImport.help": "Images from this page are copied into the app library and opened in Reader before translation.",
  "webImport.matched": "Matched existing manga",
  "webImport.duplicateChapter": "Chapter already exists. Change the chapter title.",
  "webImport.statusReady": "Check the manga and chapter title, then click Next.",
  "webImport.importing": "Importing...",

  "settings.eyebrow": "App setup",
  "settings.title": "Settings",
  "settings.interfaceLanguage": "Interface Language",
  "settings.interfaceLanguageHelp": "Changes the main menu, manual, and core labels.",
  "settings.apiKey": "Google Gemini API Key",
  "settings.apiKeyPlaceholder": "Leave empty to keep the saved key",
  "settings.sourceLanguage": "Source Language",
  "settings.sourceLanguageHelp": "Choose the language printed on the manga page. This improves OCR before AI translation.",
  "settings.targetLanguage": "Target Language",
  "settings.ocrTextNote": "OCR Text Note",
  "settings.ocrTextNoteHelp":
    "Tell AI what OCR usually gets wrong, or what language the scanlation uses, so translation follows meaning instead of bad OCR letters.",
  "settings.ocrTextNoteExample": "Example: The source is Vietnamese without accents, and OCR often misreads character names.",
  "settings.ocrTextNotePlaceholder": "Add OCR notes here",
  "settings.customPrompt": "Custom Extra Prompt",
  "settings.customPromptHelp":
    "Add rules for this manga, such as character names, honorifics, tone, titles, or terms that should stay consistent.",
  "settings.customPromptExample": "Example: Translate Academy as magic academy, and keep Will as Will.",
  "settings.customPromptPlaceholder": "Add story-specific rules here",
  "settings.basePrompt": "Base System Prompt",
  "settings.basePromptHelp":
    "This is the main prompt used every time. Edit it only when you want to change the translation style globally.",
  "settings.basePromptExample": "Example: make Thai more polite, or make dialogue shorter across the whole manga.",
  "settings.basePromptPlaceholder": "Edit the base prompt here",
  "settings.rendering": "Rendering",
  "settings.minFont": "Min Font",
  "settings.maxFont": "Max Font",
  "settings.fontScale": "Font Scale",
  "settings.lineSpacing": "Line Spacing",
  "settings.textWeight": "Text Weight",
  "settings.textFit": "Text Fit",
  "settings.ocrGrouping": "OCR Grouping",
  "settings.cleanupMode": "Cleanup Mode",
  "settings.outlineSize": "Outline Size",
  "settings.outlineColor": "Outline Color",
  "settings.optionOff": "Off",
  "settings.optionConservative": "Conservative",
  "settings.optionBalanced": "Balanced",
  "settings.optionAggressive": "Aggressive",
  "settings.optionReadable": "Readable",
  "settings.optionStrict": "Strict",
  "settings.cleanupWhiteFill": "White Fill",
  "settings.cleanupTextInpaint": "Text Inpaint",
  "settings.cleanupBubbleClean": "Bubble Clean",
  "settings.helpTextFitReadable": "Readable: Larger text, useful when easy reading matters most.",
  "settings.helpTextFitBalanced": "Balanced: Recommended for normal use.",
  "settings.helpTextFitStrict": "Strict: Reduces bubble overflow by allowing smaller text when needed.",
  "settings.helpGroupingOff": "Off: Use raw OCR boxes without grouping.",
  "settings.helpGroupingConservative":
    "Conservative: Groups less, reducing wrong merges, but one bubble may split into several boxes.",
  "settings.helpGroupingBalanced": "Balanced: Recommended for most manga pages.",
  "settings.helpGroupingAggressive":
    "Aggressive: Groups more, useful when OCR splits words, but can merge the wrong bubbles.",
  "settings.helpCleanupMode":
    "Cleanup Mode: White Fill paints the old text area white and is the safest option. Text Inpaint tries to erase only original letters. Bubble Clean is a conservative beta for plain speech bubbles and falls back when unsure.",
  "settings.helpTextInpaint":
    "Text Inpaint works best on plain speech bubbles. Detailed backgrounds may leave blur or missed pixels.",
  "settings.helpOutlineSize":
    "Outline Size: Translation text outline thickness. 0 disables the outline, 15-25 works well for black-and-white manga, and 30+ helps on dark or detailed scenes.",
  "settings.helpOutlineColor":
    "Outline Color: Translation text outline color. White is the normal choice so black text stays readable over original artwork.",
  "settings.debugBBox": "Debug BBox Overlay",
  "settings.debugBBoxHelp":
    "Creates a debug image with OCR boxes and grouped text drawn on top of the manga page so you can inspect detection issues.",
  "settings.debugBBoxExample":
    "Example: If translation overflows a bubble or a white box covers artwork, enable this and inspect the generated debug image.",
  "settings.resetBasePrompt": "Reset Base Prompt",

  "status.languageSaved": "Interface language updated.",

  // Messages, progress and library labels translated in every interface language.
  "reader.emptyInputGuard": "Enter a URL or open/upload a chapter first.",
  "reader.visionEnterGuard": "Open a chapter and stop the running task before using Vision Fix.",
  "reader.visionApplyGuard": "Select bboxes before pressing Apply Vision Fix.",
  "reader.visionModeOn": "Vision Fix: drag over the bubble or the text you want to fix.",
  "upload.noMangaTitle": "Enter a manga title before uploading.",
  "upload.noChapterTitle": "Enter a chapter title before uploading.",
  "upload.noImageFiles": "Choose PNG/JPG/WebP image files before uploading.",
  "webImport.noMangaTitle": "Enter a manga title before importing.",
  "webImport.noChapterTitle": "Enter a chapter title before importing.",
  "modelManager.placeholder": "e.g. gemini-3.1-flash-lite",
  "modelManager.blankName": "Type a Gemini model name before adding.",
  "sidebar.failed": "failed",
  "progress.completed": "Completed",
  "progress.completedWithFailures": "Completed with failures",
  "progress.stopped": "Stopped",
  "progress.interrupted": "Interrupted",
  "library.unfinished": "unfinished",
} as const;

export type UiTextKey = keyof typeof TEXT_EN;
export type UiDictionary = Partial<Record<UiTextKey, string>>;

/** Keys the Chinese, Korean, Japanese and Vietnamese dictionaries do not hold. */
export const KEYS_ONLY_IN_EN_AND_TH: readonly UiTextKey[] = [
  "common.next",
  "webImport.eyebrow",
  "webImport.title",
  "webImport.help",
  "webImport.matched",
  "webImport.duplicateChapter",
  "webImport.statusReady",
  "webImport.importing",
];

/** Builds a dictionary: the English texts of the keys it holds, overlaid by its translations. */
export function dictionary(translated: UiDictionary, without: readonly UiTextKey[] = []): UiDictionary {
  const result: UiDictionary = { ...TEXT_EN };
  for (const key of without) delete result[key];
  return { ...result, ...translated };
}

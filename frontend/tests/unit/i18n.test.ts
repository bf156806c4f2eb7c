import { afterEach, describe, expect, it, vi } from "vitest";
import { TEXT_EN, KEYS_ONLY_IN_EN_AND_TH } from "../../src/i18n/text_en";
import {
  LOCALE_STORAGE_KEY,
  UI_LOCALES,
  UI_TEXT,
  localeText,
  normalizeLocale,
  storeLocale,
  storedLocale,
} from "../../src/i18n/locale";

const ASIAN_AND_VI = ["zh", "ko", "ja", "vi"] as const;

// The keys each dictionary translates; every other key it holds reads as in English.
const SHARED_TRANSLATED = [
  "sidebar.finished",
  "sidebar.noPageLoaded",
  "reader.empty",
  "reader.visionHint",
  "upload.help",
  "upload.createNew",
  "upload.noFiles",
  "settings.interfaceLanguageHelp",
  "settings.apiKeyPlaceholder",
  "settings.sourceLanguageHelp",
  "settings.ocrTextNoteHelp",
  "settings.ocrTextNoteExample",
  "settings.ocrTextNotePlaceholder",
  "settings.customPromptHelp",
  "settings.customPromptExample",
  "settings.customPromptPlaceholder",
  "settings.basePromptHelp",
  "settings.basePromptExample",
  "settings.basePromptPlaceholder",
  "settings.helpTextFitReadable",
  "settings.helpTextFitBalanced",
  "settings.helpTextFitStrict",
  "settings.helpGroupingOff",
  "settings.helpGroupingConservative",
  "settings.helpGroupingBalanced",
  "settings.helpGroupingAggressive",
  "settings.helpCleanupMode",
  "settings.helpTextInpaint",
  "settings.helpOutlineSize",
  "settings.helpOutlineColor",
  "settings.debugBBoxHelp",
  "settings.debugBBoxExample",
  "status.languageSaved",
];
// Messages and labels every interface language words for itself.
const IN_EVERY_LANGUAGE = [
  "reader.emptyInputGuard",
  "reader.visionEnterGuard",
  "reader.visionApplyGuard",
  "reader.visionModeOn",
  "upload.noMangaTitle",
  "upload.noChapterTitle",
  "upload.noImageFiles",
  "webImport.noMangaTitle",
  "webImport.noChapterTitle",
  "modelManager.placeholder",
  "modelManager.blankName",
  "sidebar.failed",
  "progress.completed",
  "progress.completedWithFailures",
  "progress.stopped",
  "progress.interrupted",
  "library.unfinished",
];
const TRANSLATED: Record<string, string[]> = {
  en: [],
  th: [...SHARED_TRANSLATED, ...IN_EVERY_LANGUAGE, "webImport.help", "webImport.matched", "webImport.duplicateChapter", "webImport.statusReady"],
  ...Object.fromEntries(
    ASIAN_AND_VI.map((code) => [
      code,
      [...SHARED_TRANSLATED, ...IN_EVERY_LANGUAGE, "common.close", "common.cancel", "common.refresh", "common.selected", "reader.blocksSelected"],
    ]),
  ),
};

describe("interface dictionaries", () => {
  it("hold every key in English and Thai, and lack the eight web-import keys elsewhere", () => {
    expect(Object.keys(TEXT_EN)).toHaveLength(114 + IN_EVERY_LANGUAGE.length);
    expect(Object.keys(UI_TEXT.th).sort()).toEqual(Object.keys(TEXT_EN).sort());
    for (const code of ASIAN_AND_VI) {
      expect(Object.keys(UI_TEXT[code]).sort()).toEqual(
        Object.keys(TEXT_EN)
          .filter((key) => !(KEYS_ONLY_IN_EN_AND_TH as readonly string[]).includes(key))
          .sort(),
      );
    }
  });

  it.each(UI_LOCALES.map((l) => l.code))("%s translates exactly its listed keys", (code) => {
    const own = code === "en" ? 0 : IN_EVERY_LANGUAGE.length;
    expect(TRANSLATED[code].length).toBe(code === "en" ? 0 : code === "th" ? 37 + own : 38 + own);
    for (const [key, text] of Object.entries(UI_TEXT[code])) {
      const english = (TEXT_EN as Record<string, string>)[key];
      expect(text, key).not.toBe("");
      if (TRANSLATED[code].includes(key)) expect(text, key).not.toBe(english);
      else expect(text, key).toBe(english);
    }
  });

  it("word the language-saved status as given", () => {
    expect(ASIAN_AND_VI.map((code) => UI_TEXT[code]["status.languageSaved"])).toEqual([
      "界面语言已更新。",
      "인터페이스 언어가 업데이트되었습니다.",
      "インターフェース言語を更新しました。",
      "Đã cập nhật ngôn ngữ giao diện.",
    ]);
    expect(UI_TEXT.th["status.languageSaved"]).toBe("เปลี่ยนภาษา UI แล้ว");
  });

  it("keep the Thai wording of the checks and hints, and word them apart in every other language", () => {
    expect(IN_EVERY_LANGUAGE.slice(0, 11).map((key) => localeText("th", key))).toEqual([
      "ใส่ URL หรือเปิด/อัปโหลด chapter ก่อนค่ะ",
      "เปิด chapter และหยุดงานที่กำลังรันก่อนใช้ Vision Fix ค่ะ",
      "เลือก bbox ก่อนกด Apply Vision Fix ค่ะ",
      "Vision Fix: ลากคลุม bubble หรือช่วงข้อความที่ต้องการแก้",
      "ใส่ชื่อเรื่องก่อนอัปโหลดค่ะ",
      "ใส่ชื่อตอนก่อนอัปโหลดค่ะ",
      "เลือกไฟล์รูป PNG/JPG/WebP ก่อนอัปโหลดค่ะ",
      "ใส่ชื่อเรื่องก่อนนำเข้าค่ะ",
      "ใส่ชื่อตอนก่อนนำเข้าค่ะ",
      "เช่น gemini-3.1-flash-lite",
      "พิมพ์ชื่อ Gemini model ก่อนเพิ่ม",
    ]);
    for (const key of IN_EVERY_LANGUAGE) {
      const texts = UI_LOCALES.map(({ code }) => localeText(code, key));
      expect(new Set(texts).size, key).toBe(UI_LOCALES.length);
    }
  });
});

describe("localeText", () => {
  it.each([
    ["zh", "common.next", "Next"],
    ["zh", "common.close", "关闭"],
    ["th", "common.next", "Next"],
    ["xx", "common.close", "Close"],
    [null, "nav.reader", "Reader"],
    ["ko", "no.such.key", "no.such.key"],
    ["en", "", ""],
  ])("%s %s -> %s", (locale, key, text) => {
    expect(localeText(locale, key)).toBe(text);
  });

  it.each([
    ["th", "th"],
    ["vi", "vi"],
    ["TH", "en"],
    ["", "en"],
    [undefined, "en"],
    [42, "en"],
  ])("normalizeLocale(%s) = %s", (value, code) => {
    expect(normalizeLocale(value)).toBe(code);
  });
});

describe("stored interface language", () => {
  afterEach(() => {
    vi.restoreAllMocks();
    window.localStorage.clear();
  });

  it("reads back what was stored, and English for an unknown value", () => {
    storeLocale("th");
    expect(window.localStorage.getItem(LOCALE_STORAGE_KEY)).toBe("th");
    expect(storedLocale()).toBe("th");
    window.localStorage.setItem(LOCALE_STORAGE_KEY, "klingon");
    expect(storedLocale()).toBe("en");
  });

  it("ignores a storage that throws", () => {
    vi.spyOn(window, "localStorage", "get").mockImplementation(() => {
      throw new Error("denied");
    });
    expect(storedLocale()).toBe("en");
    expect(() => storeLocale("ja")).not.toThrow();
  });
});

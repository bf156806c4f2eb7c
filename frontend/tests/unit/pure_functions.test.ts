import { describe, expect, it } from "vitest";
import { isDirectChapterReference } from "../../src/reader/chapter_reference";
import { jobTargetLanguage, targetLanguageRule } from "../../src/settings/target_language";
import { tokenLine } from "../../src/reader/token_line";
import { progressView, finishedCounts } from "../../src/reader/progress_view";
import { jobStarted, type JobOutcome } from "../../src/core/job_run";
import { temperatureOf } from "../../src/settings/temperature";
import { escapeHtml, finiteOr } from "../../src/core/html";
import { taskProgressPatch } from "../../src/core/progress_events";
import { initialAppState, initialSettingsDraft } from "../../src/core/state";
import type { AppState } from "../../src/core/state";
import type { ChapterMeta, SettingsResponse, TaskProgressEvent } from "../../src/core/records";
import { DEFAULT_BASE_SYSTEM_PROMPT } from "../../src/core/defaults";

const UUID = "5b0c9d3e-1111-4222-8333-944445555666";

describe("isDirectChapterReference", () => {
  it.each([
    [`https://mangadex.org/chapter/${UUID}`, true],
    [`https://example.com/read?id=${UUID.toUpperCase()}`, true],
    [`  ${UUID}  `, true],
    ["https://mangadex.org/title/abc/chapter/12", true],
    ["MANGADEX.ORG/x/CHAPTER/", true],
    ["https://www.mangadex.org/title/x/chapter/", true],
    ["mangadex.org/title\nx/chapter/", false],
    ["https://mangadex.org/chapter/12", false],
    ["https://example.com/lantern-harbor-chapter-44.html", false],
    ["just some words", false],
    ["5b0c9d3e-1111-4222-8333-94444555566", false],
    ["5b0c9d3e1111-4222-8333-944445555666", false],
  ])("%j -> %s", (text, expected) => {
    expect(isDirectChapterReference(text)).toBe(expected);
  });
});

describe("target language", () => {
  it.each([
    ["", "Thai"],
    ["   ", "Thai"],
    ["chinese", "Chinese Simplified"],
    [" CHINESE ", "Chinese Simplified"],
    ["japanese", "Japanese"],
    ["filipino / tagalog", "Filipino / Tagalog"],
    ["chinese traditional", "Chinese Traditional"],
    ["Klingon", "Thai"],
    ["ja-JP", "Thai"],
  ])("rule(%j) = %s", (value, expected) => {
    expect(targetLanguageRule(value)).toBe(expected);
  });

  const draft = (target_language: string) => ({ ...initialSettingsDraft(), target_language });
  const settings = (target_language: string | null) => ({ has_api_key: true, api_key_source: "settings", target_language }) as SettingsResponse;
  it.each([
    ["saved settings win", settings("korean"), draft("French"), "Korean"],
    ["no settings: the draft", null, draft(" german "), "German"],
    ["empty saved value: the draft", settings(""), draft("Polish"), "Polish"],
    ["absent saved value: the draft", settings(null), draft("Arabic"), "Arabic"],
    ["blank saved value is not empty", settings("  "), draft("Polish"), "Thai"],
  ])("%s", (_, saved, draftValue, expected) => {
    expect(jobTargetLanguage({ settings: saved, settingsDraft: draftValue })).toBe(expected);
  });
});

describe("tokenLine", () => {
  const usage = (counts: Record<string, number | null | undefined>) => ({ provider: "Google Gemini", model: "m", ...counts });
  it.each([
    ["no usage", null, ""],
    ["no total", usage({ prompt_tokens: 5 }), ""],
    ["zero total", usage({ total_tokens: 0, prompt_tokens: 3 }), ""],
    ["total only", usage({ total_tokens: 1234567 }), "Tokens: 1,234,567"],
    ["all parts zero", usage({ total_tokens: 9, prompt_tokens: 0, completion_tokens: 0, thinking_tokens: 0 }), "Tokens: 9"],
    ["parts with one absent", usage({ total_tokens: 2352, prompt_tokens: 1840, completion_tokens: 512 }), "Tokens: 2,352 · In 1,840 · Out 512 · Think -"],
    ["a zero part is written", usage({ total_tokens: 10, prompt_tokens: 0, completion_tokens: 10, thinking_tokens: 0 }), "Tokens: 10 · In 0 · Out 10 · Think 0"],
  ])("%s", (_, value, expected) => {
    expect(tokenLine(value)).toBe(expected);
  });
});

function chapter(statuses: string[], pageCount = statuses.length, id = "c1"): ChapterMeta {
  return {
    chapter_id: id,
    source_url: "",
    title: "t",
    page_count: pageCount,
    current_page: 0,
    status: "processing",
    created_at: "",
    updated_at: "",
    pages: statuses.map((status, index) => ({ index, original_path: "", status })),
  };
}

function progress(overrides: Partial<TaskProgressEvent> = {}): TaskProgressEvent {
  return {
    active: true,
    chapterId: "c1",
    pageIndex: 1,
    pageCount: 4,
    stage: "translate",
    stageLabel: "Translating",
    pageWeightPercent: 35,
    overallPercent: 40,
    indeterminate: true,
    message: "Gemini is translating.",
    ...overrides,
  };
}

describe("progressView", () => {
  const state = (overrides: Partial<AppState>) => ({ ...initialAppState(), ...overrides });
  const running = (chapterId: string, pages: number[], pending: number[]) => ({
    isRunning: true,
    job: { ...jobStarted(chapterId, pages), pendingPages: pending },
  });

  it.each([
    [[], 0, [], { done: 0, failed: 0, total: 0, percent: 0 }],
    [["rendered", "failed", "pending"], 3, [], { done: 1, failed: 1, total: 3, percent: 33 }],
    [["rendered", "pending"], 0, [], { done: 1, failed: 0, total: 2, percent: 50 }],
    [["rendered", "translated", "ocr_done", "pending", "downloaded", "pending", "pending", "pending"], 8, [], { done: 1, failed: 0, total: 8, percent: 13 }],
    // pages a running job has still to process count as neither rendered nor failed
    [["rendered", "rendered", "failed"], 3, [1, 2], { done: 1, failed: 0, total: 3, percent: 33 }],
  ])("finished counts of %j with page_count %s, pending %j", (statuses, pageCount, pending, expected) => {
    expect(finishedCounts(chapter(statuses, pageCount), pending)).toEqual(expected);
  });

  it("without a chapter shows the status and the job state", () => {
    expect(progressView(state({ status: "Ready" }))).toMatchObject({ pageLabel: "No chapter", stageLabel: "Ready", percent: 0, message: "Ready", active: false, runningPage: null });
    expect(progressView(state({ isRunning: true, status: "Downloading chapter..." }))).toMatchObject({ stageLabel: "Working", active: true, indeterminate: true });
  });

  it("a chapter with page_count 0 and no pages reads No chapter", () => {
    expect(progressView(state({ currentChapter: chapter([], 0) })).pageLabel).toBe("No chapter");
  });

  it("without a job shows the record's counts, whatever payload is left", () => {
    const view = progressView(state({ currentChapter: chapter(["rendered", "pending"]), taskProgress: progress({ chapterId: "c1", pageIndex: 1 }) }));
    expect(view).toMatchObject({ pageLabel: "1/2 pages", done: 1, total: 2, percent: 50, runningPage: null, outcome: null });
  });

  it("while a job runs follows the payload, the page in work adding its stage's share", () => {
    const view = progressView(
      state({ currentChapter: chapter(["rendered", "pending", "pending", "pending"]), taskProgress: progress(), ...running("c1", [1, 2, 3], [1, 2, 3]), status: "s" }),
    );
    expect(view).toEqual({
      done: 1,
      failed: 0,
      total: 4,
      percent: 34,
      failedPercent: 0,
      pageLabel: "Page 2/4",
      stageLabel: "Translating",
      outcome: null,
      message: "Gemini is translating.",
      active: true,
      indeterminate: true,
      runningPage: 1,
    });
  });

  it.each([
    ["a rerun of rendered pages counts from zero", ["rendered", "rendered", "rendered"], [1, 2], progress({ pageCount: 3 }), "1/3", 45],
    ["a page that ended in an error adds nothing", ["failed", "pending"], [1], progress({ pageCount: 2, stage: "error", pageWeightPercent: 100 }), "0/2 · 1", 0],
    ["a page whose render is done counts whole", ["rendered", "pending"], [1], progress({ pageCount: 2, stage: "done", pageWeightPercent: 100 }), "1/2", 100],
  ])("mid-run: %s", (_name, statuses, pending, payload, counts, percent) => {
    const view = progressView(state({ currentChapter: chapter(statuses), taskProgress: payload, ...running("c1", [0, 1, 2], pending) }));
    const [finished, failed] = counts.split(" · ");
    expect(`${view.done}/${view.total}`).toBe(finished);
    expect(view.failed).toBe(failed === undefined ? 0 : Number(failed));
    expect(view.percent).toBe(percent);
  });

  it("after a job shows the chapter's counts and how the job ended, never the last page's stage", () => {
    const allFailed = chapter(["failed", "failed", "failed"]);
    const ended = (outcome: JobOutcome) => ({ job: { ...jobStarted("c1", [0, 1, 2]), pendingPages: [], outcome } });
    const failedRun = progressView(state({ currentChapter: allFailed, taskProgress: progress({ stageLabel: "Done", pageIndex: 2 }), ...ended("completedWithFailures") }));
    expect(failedRun).toMatchObject({ pageLabel: "0/3 pages", percent: 0, done: 0, failed: 3, failedPercent: 100, outcome: "completedWithFailures", active: false });
    const stopped = progressView(state({ currentChapter: chapter(["rendered", "pending"]), ...ended("stopped") }));
    expect(stopped).toMatchObject({ pageLabel: "1/2 pages", percent: 50, failedPercent: 0, outcome: "stopped" });
    const otherChapter = progressView(state({ currentChapter: chapter(["rendered"], 1, "c2"), ...ended("stopped") }));
    expect(otherChapter.outcome).toBeNull();
  });

  it("falls back for empty payload texts and a zero page count", () => {
    const view = progressView(
      state({ currentChapter: chapter(["pending", "pending"]), taskProgress: progress({ stageLabel: "", message: "", pageCount: 0 }), ...running("c1", [1], [1]), status: "s" }),
    );
    expect(view).toMatchObject({ stageLabel: "Working", message: "s", pageLabel: "Page 2/2", total: 2, runningPage: 1 });
    const unknownCount = progressView(state({ currentChapter: chapter([], 0), taskProgress: progress({ pageCount: 0 }), isRunning: true }));
    expect(unknownCount.pageLabel).toBe("Page 2/?");
    const settled = progressView(state({ currentChapter: chapter(["pending"]), taskProgress: progress({ active: false }), isRunning: true }));
    expect(settled.runningPage).toBeNull();
  });
});

describe("taskProgressPatch", () => {
  it.each([
    ["another chapter is ignored", chapter(["pending"], 1, "open"), progress({ chapterId: "other" }), {}],
    ["the open chapter is taken", chapter(["pending"]), progress(), { message: "Gemini is translating." }],
    ["no chapter open takes any", null, progress({ chapterId: "other" }), { message: "Gemini is translating." }],
    ["an empty message keeps the status", null, progress({ message: "" }), { message: "Before" }],
  ])("%s", (_, open, payload, expected) => {
    const patch = taskProgressPatch({ ...initialAppState(), currentChapter: open, status: "Before" }, payload);
    if (!("message" in expected)) expect(patch).toEqual({});
    else expect(patch).toEqual({ taskProgress: payload, status: expected.message });
  });
});

describe("number and markup rules", () => {
  it.each([
    ["0", 0],
    ["1.2", 1.2],
    [" 0.7 ", 0.7],
    ["", 0.5],
    ["   ", 0.5],
    ["warm", 0.5],
    ["Infinity", 0.5],
  ])("temperature %j sends %s", (text, value) => {
    expect(temperatureOf(text)).toBe(value);
  });

  it.each([
    [`<img src=x onerror=alert(1)>"'&`, "&lt;img src=x onerror=alert(1)&gt;&quot;&#039;&amp;"],
    ["&amp;", "&amp;amp;"],
    [null, ""],
    [42, "42"],
  ])("escapeHtml(%j)", (text, expected) => {
    expect(escapeHtml(text)).toBe(expected);
  });

  it.each([
    [12.5, 12.5],
    [Number.NaN, 0],
    [Number.POSITIVE_INFINITY, 0],
    ["12", 0],
  ])("finiteOr(%s) = %s", (value, expected) => {
    expect(finiteOr(value, 0)).toBe(expected);
  });

  it("holds the 105-character default base prompt", () => {
    expect(DEFAULT_BASE_SYSTEM_PROMPT).toHaveLength(105);
    expect(initialSettingsDraft().base_system_prompt).toBe(DEFAULT_BASE_SYSTEM_PROMPT);
  });
});

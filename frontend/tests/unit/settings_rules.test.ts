import { describe, expect, it } from "vitest";
import {
  draftToInput,
  mergeModelList,
  settingsToDraft,
  sourceLanguageRule,
  visionThinkingLevelOf,
  thinkingLevelOf,
} from "../../src/settings/settings_draft";
import { initialSettingsDraft, type SettingsDraft } from "../../src/core/state";
import { DEFAULT_BASE_SYSTEM_PROMPT } from "../../src/core/defaults";
import { withModelAdded, withModelRemoved } from "../../src/settings/model_lists";

function sent(patch: Partial<SettingsDraft>) {
  return draftToInput({ ...initialSettingsDraft(), ...patch });
}

describe("number rules of the sent record", () => {
  it.each([
    ["temperature", "", 0.5],
    ["temperature", "abc", 0.5],
    ["temperature", "0", 0],
    ["temperature", " 1.3 ", 1.3],
    ["vision_temperature", "", 0.5],
    ["vision_temperature", "0", 0],
    ["min_font_size", "0", 14],
    ["min_font_size", "", 14],
    ["min_font_size", "x", 14],
    ["min_font_size", "200", 200],
    ["max_font_size", "0", 34],
    ["font_scale", "", 0.86],
    ["line_spacing", "0", 0.92],
    ["text_outline_width", "", 0],
    ["text_outline_width", "0", 0],
    ["text_outline_width", "25", 25],
  ] as const)("%s %j sends %j", (field, text, value) => {
    expect(sent({ [field]: text })[field]).toBe(value);
  });

  it("sends the 26 keys in the command's order, the target through its rule", () => {
    const input = sent({ target_language: " chinese ", api_key: "k" });
    expect(Object.keys(input)).toHaveLength(26);
    expect(Object.keys(input).slice(0, 3)).toEqual(["api_key", "model", "vision_model"]);
    expect(Object.keys(input).at(-1)).toBe("text_outline_color");
    expect(input.target_language).toBe("Chinese Simplified");
    expect(input.api_key).toBe("k");
  });
});

describe("language rules", () => {
  it.each([
    ["japanese", "English"],
    ["Japanese", "Japanese"],
    [" Korean ", "Korean"],
    ["auto", "English"],
    ["AUTO", "English"],
    ["", "English"],
    ["Klingon", "English"],
    ["Filipino / Tagalog", "Filipino / Tagalog"],
  ])("source %j gives %j", (text, name) => {
    expect(sourceLanguageRule(text)).toBe(name);
  });

  it.each([
    ["japanese", "Japanese"],
    ["CHINESE", "Chinese Simplified"],
    ["", "Thai"],
    ["Klingon", "Thai"],
  ])("a reply's target %j gives %j", (text, name) => {
    expect(settingsToDraft({ has_api_key: false, api_key_source: "missing", target_language: text }).target_language).toBe(name);
  });
});

describe("settingsToDraft", () => {
  it("fills the defaults from an empty reply", () => {
    const draft = settingsToDraft({ has_api_key: false, api_key_source: "missing" });
    expect(draft).toEqual(initialSettingsDraft());
  });

  it("keeps 0 where it is meaningful and falls back where it is not", () => {
    const draft = settingsToDraft({
      has_api_key: true,
      api_key_source: "settings",
      temperature: 0,
      vision_temperature: 1.2,
      min_font_size: 0,
      max_font_size: 40,
      font_scale: 0,
      text_outline_width: 0,
      base_system_prompt: "",
      group_text_blocks: false,
      debug_bbox_overlay: false,
    });
    expect(draft).toMatchObject({
      temperature: "0",
      vision_temperature: "1.2",
      min_font_size: "14",
      max_font_size: "40",
      font_scale: "0.86",
      text_outline_width: "0",
      base_system_prompt: DEFAULT_BASE_SYSTEM_PROMPT,
      group_text_blocks: false,
      debug_bbox_overlay: false,
      api_key: "",
    });
  });

  it.each([
    [null, "off", "low"],
    ["", "off", "low"],
    ["off", "off", "low"],
    ["medium", "medium", "medium"],
    ["high", "high", "high"],
    ["low", "low", "low"],
  ])("thinking %j gives %j, vision thinking %j", (level, builtin, vision) => {
    expect(thinkingLevelOf(level)).toBe(builtin);
    expect(visionThinkingLevelOf(level)).toBe(vision);
  });

  it("puts a reply's custom model into the custom list and keeps it selected", () => {
    const draft = settingsToDraft({
      has_api_key: true,
      api_key_source: "settings",
      model: "my-model",
      custom_builtin_models: [],
      vision_model: " gemini-3.1-flash-lite ",
      custom_vision_models: ["v1", "gemini-3.1-flash-lite", " v1 "],
    });
    expect(draft.model).toBe("my-model");
    expect(draft.custom_builtin_models).toEqual(["my-model"]);
    expect(draft.vision_model).toBe("gemini-3.1-flash-lite");
    expect(draft.custom_vision_models).toEqual(["v1"]);
  });

  it("selects the default when the reply's model is blank", () => {
    const draft = settingsToDraft({ has_api_key: true, api_key_source: "settings", model: "  " });
    expect(draft.model).toBe("gemini-3.1-flash-lite");
    expect(draft.custom_builtin_models).toEqual([]);
  });
});

describe("mergeModelList", () => {
  it.each([
    [["d"], [], "", ["d"]],
    [["d"], [" a ", "", "b", "a"], "c", ["d", "a", "b", "c"]],
    [["d"], ["d", "a"], "a", ["d", "a"]],
    [["d"], [], "  ", ["d"]],
    [[], ["x", " x"], "x", ["x"]],
  ])("%j + %j + %j gives %j", (defaults, list, current, merged) => {
    expect(mergeModelList(defaults, list, current)).toEqual(merged);
  });
});

describe("model list edits", () => {
  it("adds a trimmed name once and selects it; a default name only selects", () => {
    let draft = withModelAdded(initialSettingsDraft(), "vision", "my-model");
    draft = withModelAdded(draft, "vision", "my-model");
    expect(draft.custom_vision_models).toEqual(["my-model"]);
    expect(draft.vision_model).toBe("my-model");
    expect(draft.custom_builtin_models).toEqual([]);
    draft = withModelAdded(draft, "vision", "gemini-3.1-flash-lite");
    expect(draft.custom_vision_models).toEqual(["my-model"]);
    expect(draft.vision_model).toBe("gemini-3.1-flash-lite");
  });

  it("removes from one list only; a removed selection returns to the default", () => {
    const start = { ...initialSettingsDraft(), model: "a", custom_builtin_models: ["a", "b"], custom_vision_models: ["a"] };
    const removed = withModelRemoved(start, "builtin", "a");
    expect(removed.custom_builtin_models).toEqual(["b"]);
    expect(removed.model).toBe("gemini-3.1-flash-lite");
    expect(removed.custom_vision_models).toEqual(["a"]);
    expect(withModelRemoved(start, "builtin", "b").model).toBe("a");
  });
});

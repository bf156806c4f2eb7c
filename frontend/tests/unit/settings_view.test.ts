import { describe, expect, it } from "vitest";
import { click, clickAction, flush, type Call } from "./support/fake_bridge";
import { useStartedApp } from "./support/started_app";
import { SETTINGS_WITH_KEY } from "./support/records";
import type { SettingsResponse } from "../../src/core/records";
import { DEFAULT_BASE_SYSTEM_PROMPT } from "../../src/core/defaults";

const KEY = "AIzaTOTALLY-FAKE-KEY-0123456789";

const { bridge, app } = useStartedApp();

/** What the settings subsystem answers a save with: the record as sent, the key masked. */
function replyTo(call: Call): SettingsResponse {
  const { api_key: _key, ...rest } = call.args.settings;
  return { ...rest, has_api_key: true, masked_api_key: "AIza...6789", api_key_source: "settings" };
}

async function answerSave(): Promise<Call> {
  const call = await bridge.pending("save_settings");
  call.resolve(replyTo(call));
  await flush();
  return call;
}

async function openSettings(): Promise<void> {
  await clickAction("view-settings");
}

function control<T extends HTMLElement>(id: string): T {
  const element = document.getElementById(id);
  if (!element) throw new Error(`no #${id}`);
  return element as T;
}

/** The option the markup selects (happy-dom's select.value can lag behind a redraw). */
function selectedOption(id: string): string {
  return document.querySelector(`#${id} option[selected]`)?.getAttribute("value") ?? "";
}

function choose(id: string, value: string): void {
  const select = control<HTMLSelectElement | HTMLInputElement>(id);
  select.value = value;
  select.dispatchEvent(new Event("change"));
}

function typeAndLeave(id: string, value: string): void {
  const field = control<HTMLInputElement>(id);
  field.value = value;
  field.dispatchEvent(new Event("input"));
  field.dispatchEvent(new Event("blur"));
}

describe("automatic save", () => {
  it("runs one save at a time and repeats once with the values after the last change", async () => {
    await openSettings();
    choose("settings-source-language", "Japanese");
    const first = await bridge.pending("save_settings");
    expect(first.args.settings.source_language).toBe("Japanese");

    choose("settings-target-language", "Vietnamese");
    choose("settings-ocr-grouping", "off");
    typeAndLeave("settings-min-font", "0");
    await flush();
    expect(bridge.callsOf("save_settings")).toHaveLength(1);

    first.resolve(replyTo(first));
    await flush();
    const second = await answerSave();
    expect(bridge.callsOf("save_settings")).toHaveLength(2);
    expect(second.args.settings).toMatchObject({
      source_language: "Japanese",
      target_language: "Vietnamese",
      group_text_blocks: false,
      grouping_aggressiveness: "balanced",
      min_font_size: 14,
    });
    expect(app.state.log.filter((line) => line.endsWith("Settings auto-saved."))).toHaveLength(2);
    expect(app.state.status).toBe("Settings auto-saved.");
    expect(selectedOption("settings-target-language")).toBe("Vietnamese");
  });

  it("keeps the edits after a rejected save and sends them with the next change", async () => {
    await openSettings();
    typeAndLeave("settings-ocr-note", "names are often misread");
    (await bridge.pending("save_settings")).reject("disk full");
    await flush();
    expect(app.state.status).toBe("disk full");
    expect(app.state.settingsDraft.ocr_text_note).toBe("names are often misread");
    expect(document.querySelector(".api-key-note")!.textContent).toBe("Saved key: AIza...wxyz");

    choose("settings-debug-bbox", "on");
    const retry = await answerSave();
    expect(retry.args.settings.ocr_text_note).toBe("names are often misread");
  });

  it("switches OCR grouping off and back on", async () => {
    await openSettings();
    choose("settings-ocr-grouping", "off");
    const off = await answerSave();
    expect(off.args.settings).toMatchObject({ group_text_blocks: false, grouping_aggressiveness: "balanced" });
    expect(selectedOption("settings-ocr-grouping")).toBe("off");
    choose("settings-ocr-grouping", "balanced");
    const on = await answerSave();
    expect(on.args.settings).toMatchObject({ group_text_blocks: true, grouping_aggressiveness: "balanced" });
  });

  it("resets the base prompt and saves it with its own message", async () => {
    await openSettings();
    typeAndLeave("settings-base-prompt", "Be terse.");
    await answerSave();
    expect(control<HTMLTextAreaElement>("settings-base-prompt").value).toBe("Be terse.");
    await clickAction("reset-base-prompt");
    const reset = await answerSave();
    expect(reset.args.settings.base_system_prompt).toBe(DEFAULT_BASE_SYSTEM_PROMPT);
    expect(app.state.status).toBe("Base System Prompt reset.");
    expect(app.state.log[0]).toMatch(/Base System Prompt reset\.$/);
  });
});

describe("API key field", () => {
  it("is a password field that sends the key once, then shows only the masked form", async () => {
    await openSettings();
    const field = control<HTMLInputElement>("settings-api-key");
    expect(field.type).toBe("password");
    expect(field.getAttribute("autocomplete")).toBe("off");
    typeAndLeave("settings-api-key", KEY);
    const save = await answerSave();
    expect(save.args.settings.api_key).toBe(KEY);

    expect(control<HTMLInputElement>("settings-api-key").value).toBe("");
    expect(app.state.settingsDraft.api_key).toBe("");
    expect(document.querySelector(".api-key-note")!.textContent).toBe("Saved key: AIza...6789");
    const shown = [app.state.status, ...app.state.log, document.body.innerHTML, JSON.stringify({ ...localStorage })];
    for (const text of shown) expect(text).not.toContain(KEY);
  });

  it.each([
    [{ has_api_key: true, api_key_source: "dev_fallback", masked_api_key: "AIza...0000" }, "Dev fallback key: AIza...0000"],
    [{ has_api_key: true, api_key_source: "settings", masked_api_key: "" }, "Saved key: saved"],
    [{ has_api_key: false, api_key_source: "missing" }, "No API key saved"],
  ])("notes %j as %j", async (settings, note) => {
    bridge.auto.set("get_settings", () => settings);
    await openSettings();
    expect(document.querySelector(".api-key-note")!.textContent).toBe(note);
  });
});

describe("sidebar quick controls", () => {
  it("show a reply's custom model and save a thinking change with the status updated in place", async () => {
    bridge.auto.set("get_settings", () => ({ ...SETTINGS_WITH_KEY, model: "my-model", custom_builtin_models: [] }));
    await clickAction("view-settings");
    const options = [...control<HTMLSelectElement>("builtin-model").options].map((option) => option.value);
    expect(options).toEqual(["gemini-3.1-flash-lite", "my-model"]);
    expect(selectedOption("builtin-model")).toBe("my-model");

    const message = document.querySelector(".progress-message")!;
    choose("builtin-thinking-level", "high");
    expect(message.textContent).toBe("Built-in thinking: high");
    expect(document.querySelector(".progress-message")).toBe(message);
    const save = await answerSave();
    expect(save.args.settings).toMatchObject({ thinking_level: "high", model: "my-model", custom_builtin_models: ["my-model"] });
    expect(app.state.log[0]).toMatch(/Built-in runtime saved\.$/);

    typeAndLeave("vision-temperature", "");
    const temperature = await answerSave();
    expect(temperature.args.settings.vision_temperature).toBe(0.5);
    expect(app.state.log[0]).toMatch(/Vision runtime saved\.$/);

    choose("vision-model", "gemini-3.1-flash-lite");
    expect(app.state.status).toBe("Vision model: \u2068gemini-3.1-flash-lite\u2069");
    await answerSave();
    expect(app.state.log[0]).toMatch(/Vision model: \u2068gemini-3\.1-flash-lite\u2069$/);
  });
});

describe("model manager", () => {
  function typeModel(text: string): HTMLInputElement {
    const input = control<HTMLInputElement>("model-manager-input");
    input.value = text;
    input.dispatchEvent(new Event("input"));
    return input;
  }

  function rows(): string[] {
    return [...document.querySelectorAll('[data-modal="model-manager"] .model-row-item')].map((row) => [...row.children].map((cell) => cell.textContent).join(" "));
  }

  it("adds by Enter and by +, removes the selected model back to the default, and stays open", async () => {
    click('[data-action="open-model-manager"][data-target="vision"]');
    await flush();
    expect(app.state.status).toBe("Manage Gemini models.");
    expect(document.querySelector('[data-modal="model-manager"]')!.textContent).toContain("Adding here selects the model for Vision AI.");
    expect(rows()).toEqual(["gemini-3.1-flash-lite Default"]);
    expect(document.querySelector(".model-empty")!.textContent).toBe("No custom models yet.");

    typeModel("  my-model  ").dispatchEvent(new KeyboardEvent("keydown", { key: "Enter" }));
    await flush();
    expect(app.state.status).toBe("Added \u2068my-model\u2069.");
    expect(control<HTMLInputElement>("model-manager-input").value).toBe("");
    const added = await answerSave();
    expect(added.args.settings).toMatchObject({ vision_model: "my-model", custom_vision_models: ["my-model"], custom_builtin_models: [] });
    expect(app.state.log[0]).toMatch(/Added model \u2068my-model\u2069\.$/);
    expect(rows()).toEqual(["gemini-3.1-flash-lite Default", "my-model Remove"]);
    expect(document.querySelectorAll('[data-action="remove-managed-model"]')).toHaveLength(1);
    expect(selectedOption("vision-model")).toBe("my-model");

    typeModel("second");
    await clickAction("add-managed-model");
    await answerSave();
    expect(app.state.settingsDraft.vision_model).toBe("second");
    click('[data-action="remove-managed-model"][data-model="my-model"]');
    await answerSave();
    expect(app.state.settingsDraft).toMatchObject({ vision_model: "second", custom_vision_models: ["second"] });

    click('[data-action="remove-managed-model"][data-model="second"]');
    await flush();
    expect(app.state.status).toBe("Removed \u2068second\u2069.");
    const removed = await answerSave();
    expect(removed.args.settings).toMatchObject({ vision_model: "gemini-3.1-flash-lite", custom_vision_models: [] });
    expect(app.state.log[0]).toMatch(/Removed model \u2068second\u2069\.$/);
    expect(app.state.modelManager.open).toBe(true);

    await clickAction("close-model-manager");
    expect(app.state.modelManager).toEqual({ open: false, target: null, input: "" });
  });

  it("refuses a blank name without a save", async () => {
    click('[data-action="open-model-manager"][data-target="builtin"]');
    await flush();
    typeModel("   ");
    await clickAction("add-managed-model");
    expect(app.state.status).toBe("Type a Gemini model name before adding.");
    expect(bridge.callsOf("save_settings")).toHaveLength(0);
  });

  it("shows a model name with markup characters as text", async () => {
    const name = 'a"<b>';
    click('[data-action="open-model-manager"][data-target="builtin"]');
    await flush();
    typeModel(name);
    await clickAction("add-managed-model");
    await answerSave();
    expect(document.querySelector("b")).toBeNull();
    expect(rows()).toContain(`${name} Remove`);
    expect(document.querySelector<HTMLElement>('[data-action="remove-managed-model"]')!.dataset.model).toBe(name);
    expect(selectedOption("builtin-model")).toBe(name);
    expect([...control<HTMLSelectElement>("builtin-model").options].map((option) => option.text)).toContain(name);
  });
});

import { describe, expect, it } from "vitest";
import { clickAction } from "./support/fake_bridge";
import { useStartedApp } from "./support/started_app";
import { KEY_CONSOLE_ADDRESS, KEY_CONSOLE_HOST, MANUAL_IMAGES, MANUAL_TEXT } from "../../src/manual/manual_text";
import { UI_LOCALES } from "../../src/i18n/locale";

const STAYS_ENGLISH = ["title", "tocApi", "tocSettings", "apiStepLabel", "usageStepLabel", "settingsStepLabel", "readerViewTitle"] as const;

describe("MANUAL_TEXT", () => {
  const english = MANUAL_TEXT.en;

  it.each(UI_LOCALES.map(({ code }) => code))("%s has the English structure and its fixed texts", (code) => {
    const guide = MANUAL_TEXT[code];
    expect(Object.keys(guide)).toEqual(Object.keys(english));
    for (const key of STAYS_ENGLISH) expect(guide[key]).toBe(english[key]);
    expect(guide.apiSteps.map((step) => step.image)).toEqual(MANUAL_IMAGES);
    expect(guide.usageSteps).toHaveLength(6);
    expect(guide.settingsItems.map((item) => item.title)).toEqual(english.settingsItems.map((item) => item.title));
    expect(guide.settingsTitle).toBe(code === "th" ? "ตั้งค่า" : "Settings");
    expect(guide.apiIntro).toContain(KEY_CONSOLE_ADDRESS);
    expect(guide.apiSteps[0].text).toContain(KEY_CONSOLE_HOST);
    expect(guide.apiSteps[8].text).toContain("Panelwright");
    expect(guide.introTitle).toContain("Panelwright");
    for (const text of [...guide.apiSteps, ...guide.usageSteps, ...guide.settingsItems].flatMap((s) => [s.title, s.text])) {
      expect(text.trim()).not.toBe("");
    }
    if (code !== "en") expect(guide.introText).not.toBe(english.introText);
  });

  it("lists the nine screenshot paths in order", () => {
    expect(MANUAL_IMAGES).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9].map((n) => `/manual/get-api-key/${n}.png`));
  });
});

describe("manual view", () => {
  const { bridge, app } = useStartedApp();

  it.each([
    ["ko", MANUAL_TEXT.ko],
    ["xx", MANUAL_TEXT.en],
  ])("shows the guide of locale %j without sending a command", async (locale, guide) => {
    const before = bridge.calls.length;
    app.setState({ uiLocale: locale as never });
    await clickAction("view-manual");
    expect(bridge.calls.length).toBe(before);
    expect(document.querySelector(".manual-workspace .reader-header h2")!.textContent).toBe("Manual");
    expect(document.querySelector(".manual-intro h3")!.textContent).toBe(guide.introTitle);
    expect(document.querySelector('[data-action="view-manual"]')!.classList.contains("active")).toBe(true);

    const links = [...document.querySelectorAll<HTMLAnchorElement>(".manual-toc a")];
    expect(links.map((a) => [a.getAttribute("href"), a.textContent, a.dataset.action])).toEqual([
      ["#manual-api-key", guide.tocApi, undefined],
      ["#manual-usage", guide.tocUsage, undefined],
      ["#manual-settings", guide.tocSettings, undefined],
    ]);
    // The console's address is text, never a link.
    expect(document.querySelectorAll(".manual-panel a")).toHaveLength(3);
    expect(document.querySelector("#manual-api-key > div > p:not(.eyebrow)")!.textContent).toBe(guide.apiIntro);

    const steps = [...document.querySelectorAll(".manual-image-step")];
    expect(
      steps.map((step) => {
        const image = step.querySelector<HTMLImageElement>("img.manual-image")!;
        return [step.querySelector(".manual-step-heading span")!.textContent, image.getAttribute("src"), image.alt, image.getAttribute("loading")];
      }),
    ).toEqual(guide.apiSteps.map((step, i) => [String(i + 1), `/manual/get-api-key/${i + 1}.png`, step.title, "lazy"]));

    expect(document.querySelectorAll("#manual-usage ol.manual-steps > li")).toHaveLength(6);
    expect(document.querySelector("#manual-usage .manual-note strong")!.textContent).toBe("Reader View");
    const items = [...document.querySelectorAll("#manual-settings .manual-settings-list > div strong")].map((s) => s.textContent);
    expect(items).toHaveLength(9);
    expect([items[0], items[8]]).toEqual(["Interface Language", "App Storage"]);
  });
});

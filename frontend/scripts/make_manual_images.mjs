// Makes the manual's nine 1920x1080 images in public/manual/get-api-key/. Run by hand after the
// settings view or the guide's English steps change (`npm run manual-images`); the output is
// committed so the build needs no browser.
//
// 1-8: labelled illustrations of the key console's steps: a neutral page outline, the step's
//      number, title and instruction, the named control boxed, and a caption that the real
//      console may look different. They imitate no real page or logo.
// 9:   a screenshot of the built Settings view in Chromium, the bridge stubbed with a fake key,
//      the API key field marked.

import { mkdir } from "node:fs/promises";
import { join } from "node:path";
import { createServer } from "vite";
import { launchChromium, openApp } from "../tests/browser/support/app_page.mjs";

const ROOT = join(import.meta.dirname, "..");
const OUT = join(ROOT, "public/manual/get-api-key");
const SIZE = { width: 1920, height: 1080 };
const HIGHLIGHT = "#ff6a13";
const CAPTION = "Illustration only: the real console may look different.";

/** The English guide, read from the front end's own source. */
async function englishSteps() {
  const server = await createServer({
    root: ROOT,
    logLevel: "error",
    server: { middlewareMode: true },
    appType: "custom",
    optimizeDeps: { noDiscovery: true, entries: [] },
  });
  try {
    const { MANUAL_TEXT } = await server.ssrLoadModule("/src/manual/manual_text.ts");
    return MANUAL_TEXT.en.apiSteps;
  } finally {
    await server.close();
  }
}

const esc = (text) => String(text).replace(/[&<>"]/g, (ch) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" })[ch]);

/** A plain key outline (not any product's icon). */
const KEY_ICON = `<svg width="26" height="26" viewBox="0 0 26 26" style="vertical-align:-5px;margin-right:8px"><circle cx="8" cy="13" r="5" fill="none" stroke="currentColor" stroke-width="2.5"/><path d="M13 13h11M20 13v5M24 13v4" stroke="currentColor" stroke-width="2.5" fill="none"/></svg>`;

/** A control drawn in the wireframe; `mark` boxes it in the highlight colour with a short hint. */
const control = (label, { mark = "", kind = "button", icon = "" } = {}) =>
  `<div class="ctl ${kind}${mark ? " marked" : ""}">${icon}${esc(label)}${mark ? `<i class="tag">${esc(mark)}</i>` : ""}</div>`;

const COPY_ICON = `<svg width="24" height="24" viewBox="0 0 24 24" style="vertical-align:-5px"><rect x="8" y="8" width="12" height="12" rx="2" fill="none" stroke="currentColor" stroke-width="2.2"/><path d="M5 16V5a1 1 0 0 1 1-1h10" fill="none" stroke="currentColor" stroke-width="2.2"/></svg>`;

const line = (width, style = "") => `<div class="line" style="width:${width}px;${style}"></div>`;

const keyRow = (name, { copyMark = false, billingMark = false } = {}) => `
  <div class="row">
    <div class="cell">${esc(name)}</div><div class="cell dim">•••••••…••••</div>
    <div class="cell">${billingMark ? control("Set up billing", { mark: "Open billing setup", kind: "link" }) : `<span class="dim">Free tier</span>`}</div>
    <div class="cell icon-cell">${control("", { mark: copyMark ? "Copy the key" : "", kind: "icon", icon: COPY_ICON })}</div>
  </div>`;

const keyTable = (options = {}) => `
  <div class="table">
    <div class="row head"><div class="cell">Key</div><div class="cell">Value</div><div class="cell">Plan</div><div class="cell"></div></div>
    ${keyRow("panelwright-key", options)}
    ${keyRow("older-key")}
  </div>`;

const dialog = (title, body) => `<div class="shade"></div><div class="dialog"><h4>${esc(title)}</h4>${body}</div>`;

/** The wireframe of each step's page. */
const WIREFRAMES = [
  () => `<div class="nav">${line(120)}${line(90)}${line(140)}<div class="spacer"></div>${control("API keys", { mark: "Click the key icon", kind: "navitem", icon: KEY_ICON })}${line(100)}</div>
         <div class="content">${line(420, "height:22px")}${line(760)}${line(680)}</div>`,
  () => `<div class="nav">${line(120)}${line(90)}<div class="spacer"></div>${line(100)}</div>
         <div class="content"><div class="bar"><h5>API Keys</h5>${control("Create API key", { mark: "Click here" })}</div>${keyTable()}</div>`,
  () => `<div class="nav">${line(120)}<div class="spacer"></div></div><div class="content">${keyTable()}</div>
         ${dialog("Create a new key", `<label>Key name</label>${control("panelwright-key", { mark: "Key name", kind: "field" })}
           <label>Project</label>${control("Choose a project ▾", { mark: "Project", kind: "field" })}${control("Cancel", { kind: "ghost" })}`)}`,
  () => `<div class="nav">${line(120)}<div class="spacer"></div></div><div class="content">${keyTable()}</div>
         ${dialog("Create a new key", `<label>Key name</label>${control("panelwright-key", { kind: "field" })}
           <label>Project</label>${control("My translation project", { kind: "field" })}
           <div class="actions">${control("Cancel", { kind: "ghost" })}${control("Create key", { mark: "Click here" })}</div>`)}`,
  () => `<div class="nav">${line(120)}<div class="spacer"></div></div>
         <div class="content"><div class="bar"><h5>API Keys</h5>${control("Create API key")}</div>${keyTable({ billingMark: true })}</div>`,
  () => `<div class="content form"><h5>Billing</h5>${line(520)}<label>Billing account</label>
         ${control("Choose a billing account ▾", { kind: "field" })}${control("+ Add billing account", { mark: "Choose or add an account", kind: "link" })}${line(600)}</div>`,
  () => `<div class="content form"><h5>Billing details</h5><label>Contact</label>${control("Name and address", { kind: "field" })}
         <label>Payment</label>${control("Payment method", { kind: "field" })}<div class="actions">${control("Submit", { mark: "Submit" })}</div></div>`,
  () => `<div class="nav">${line(120)}<div class="spacer"></div></div>
         <div class="content"><div class="bar"><h5>API Keys</h5>${control("Create API key")}</div>${keyTable({ copyMark: true })}</div>`,
];

const STYLE = `
  * { box-sizing: border-box; }
  body { margin: 0; width: 1920px; height: 1080px; font-family: "DejaVu Sans", sans-serif; background: #e9e6e0; color: #1c1c1c;
         display: grid; grid-template-columns: 560px 1fr; gap: 48px; padding: 72px 80px 96px; }
  .about { display: flex; flex-direction: column; gap: 28px; padding-top: 40px; }
  .num { width: 120px; height: 120px; border-radius: 50%; background: #111; color: #fff; display: grid; place-items: center; font-size: 64px; font-weight: 800; }
  h1 { margin: 0; font-size: 52px; line-height: 1.15; }
  .about p { margin: 0; font-size: 30px; line-height: 1.45; color: #4e4b46; }
  .frame { position: relative; border: 3px solid #8f8a82; border-radius: 18px; background: #fbfaf7; overflow: hidden; display: flex; flex-direction: column; }
  .chrome { height: 58px; background: #d7d3cc; display: flex; align-items: center; gap: 12px; padding: 0 22px; }
  .chrome b { width: 16px; height: 16px; border-radius: 50%; background: #aaa49b; }
  .chrome .address { margin-left: 18px; flex: 1; height: 30px; border-radius: 15px; background: #f2f0ec; }
  .page { position: relative; flex: 1; display: flex; }
  .nav { width: 250px; background: #efece7; padding: 28px 20px; display: flex; flex-direction: column; gap: 18px; }
  .spacer { flex: 1; }
  .content { flex: 1; padding: 40px; display: flex; flex-direction: column; gap: 34px; }
  .form { max-width: 900px; }
  .line { height: 14px; border-radius: 7px; background: #dcd8d1; }
  .bar { display: flex; align-items: center; justify-content: space-between; }
  h5, h4 { margin: 0; font-size: 30px; }
  label { font-size: 20px; color: #6a655d; }
  .ctl { position: relative; font-size: 22px; padding: 14px 22px; border-radius: 10px; background: #3f3d39; color: #fff; width: fit-content; }
  .ctl.field { background: #fff; color: #4e4b46; border: 2px solid #c7c1b8; width: 100%; }
  .ctl.ghost { background: transparent; color: #4e4b46; border: 2px solid #c7c1b8; }
  .ctl.link { background: transparent; color: #245ea8; padding: 8px 10px; text-decoration: underline; }
  .ctl.icon { background: #efece7; color: #1c1c1c; padding: 8px 14px; }
  .ctl.navitem { background: #e0dcd5; color: #1c1c1c; width: 100%; }
  .marked { outline: 6px solid ${HIGHLIGHT}; outline-offset: 6px; }
  .tag { position: absolute; left: -12px; top: calc(100% + 16px); white-space: nowrap; font-style: normal; font-size: 18px; font-weight: 700;
         background: ${HIGHLIGHT}; color: #fff; padding: 4px 10px; border-radius: 6px; z-index: 3; }
  .icon .tag { left: auto; right: -12px; }
  .table { display: grid; border: 2px solid #dcd8d1; border-radius: 12px; }
  .row { display: grid; grid-template-columns: 1.2fr 1.4fr 1fr 110px; align-items: center; min-height: 88px; border-top: 2px solid #ece9e4; }
  .row.head { min-height: 56px; border-top: 0; color: #6a655d; font-size: 18px; }
  .cell { padding: 0 20px; font-size: 22px; }
  .dim { color: #8f8a82; }
  .shade { position: absolute; inset: 0; background: rgba(30, 30, 30, 0.35); }
  .dialog { position: absolute; left: 50%; top: 50%; transform: translate(-50%, -50%); width: 760px; background: #fff; border-radius: 16px;
            padding: 36px; display: flex; flex-direction: column; gap: 34px; box-shadow: 0 20px 60px rgba(0,0,0,.3); }
  .actions { display: flex; justify-content: flex-end; gap: 16px; }
  .caption { position: absolute; left: 80px; right: 80px; bottom: 28px; font-size: 24px; color: #4e4b46; font-style: italic; }
`;

function illustration(index, step) {
  return `<!doctype html><html><head><meta charset="utf-8"><style>${STYLE}</style></head><body>
    <section class="about"><div class="num">${index + 1}</div><h1>${esc(step.title)}</h1><p>${esc(step.text)}</p></section>
    <section class="frame"><div class="chrome"><b></b><b></b><b></b><div class="address"></div></div>
      <div class="page">${WIREFRAMES[index]()}</div></section>
    <p class="caption">${esc(CAPTION)}</p></body></html>`;
}

async function drawIllustrations(browser, steps) {
  const page = await browser.newPage({ viewport: SIZE });
  await page.route("**/*", (route) => (route.request().url().startsWith("data:") ? route.continue() : route.abort()));
  for (let i = 0; i < WIREFRAMES.length; i++) {
    await page.setContent(illustration(i, steps[i]));
    await page.screenshot({ path: join(OUT, `${i + 1}.png`) });
  }
  await page.close();
}

const FAKE_SETTINGS = {
  has_api_key: true,
  masked_api_key: "AIza...FAKE",
  api_key_source: "settings",
  target_language: "Thai",
  source_language: "Japanese",
};

async function screenshotSettings(browser) {
  const page = await openApp(browser, SIZE, { settings: FAKE_SETTINGS, library: [] });
  await page.click('[data-action="view-settings"]');
  await page.waitForSelector("#settings-api-key");
  await page.fill("#settings-api-key", "EXAMPLE-NOT-A-REAL-KEY-0000");
  await page.evaluate(() => {
    const field = document.querySelector("#settings-api-key")?.closest(".field");
    if (!(field instanceof HTMLElement)) throw new Error("API key field not drawn");
    field.style.outline = "6px solid #ff6a13";
    field.style.outlineOffset = "4px";
    field.style.position = "relative";
    const tag = document.createElement("span");
    tag.textContent = "Paste the key here";
    tag.style.cssText =
      "position:absolute;right:14px;top:10px;background:#ff6a13;color:#fff;font-weight:700;padding:4px 10px;border-radius:6px";
    field.append(tag);
  });
  await page.screenshot({ path: join(OUT, "9.png") });
  await page.close();
}

await mkdir(OUT, { recursive: true });
const steps = await englishSteps();
const browser = await launchChromium();
try {
  await drawIllustrations(browser, steps);
  await screenshotSettings(browser);
} finally {
  await browser.close();
}
console.log(`wrote 9 images to ${OUT}`);

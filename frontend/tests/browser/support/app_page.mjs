// Opens the built dist/ in Debian's Chromium with the native bridge stubbed. Every request to
// the app's origin is answered from dist/; any other request is aborted, so nothing leaves the
// machine.

import { readFile } from "node:fs/promises";
import { extname, join, normalize } from "node:path";
import { chromium } from "playwright-core";

export const APP_ORIGIN = "http://app.localhost";
const DIST = join(import.meta.dirname, "../../../dist");

/** @type {Record<string, string>} */
const MIME = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".png": "image/png",
};

/** @returns {Promise<import("playwright-core").Browser>} */
export function launchChromium() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? "/usr/bin/chromium",
    args: ["--no-sandbox", "--disable-gpu", "--font-render-hinting=none"],
  });
}

/**
 * What the stubbed commands reply; a command without an entry never replies. pageImages are
 * data URLs by page index (used modulo their count); processPage "render" answers at once with
 * the page rendered, "pending" never answers.
 * @typedef {{ settings?: unknown, library?: unknown[], chapter?: any, pageImages?: string[], processPage?: "render" | "pending" }} StubFixtures
 */

/** Runs in the page before its scripts. @param {StubFixtures} fixtures */
function installStub(fixtures) {
  /** @type {{ cmd: string, args: Record<string, any> }[]} */
  const calls = [];
  /** @type {(value: any) => any} */
  const clone = (value) => JSON.parse(JSON.stringify(value));
  /** @type {(cmd: string, args: Record<string, any>) => unknown} */
  const reply = (cmd, args) => {
    switch (cmd) {
      case "get_settings":
        return fixtures.settings;
      case "list_chapters":
        return fixtures.library;
      case "load_chapter":
      case "download_chapter":
        return fixtures.chapter;
      case "get_page_image": {
        const images = fixtures.pageImages ?? [];
        return images.length ? images[args.pageIndex % images.length] : undefined;
      }
      case "process_page": {
        if (fixtures.processPage !== "render") return undefined;
        const chapter = clone(fixtures.chapter);
        chapter.pages[args.pageIndex].status = "rendered";
        const images = fixtures.pageImages ?? [""];
        return {
          chapter,
          image_data_url: images[args.pageIndex % images.length],
          page_index: args.pageIndex,
          message: `Rendered page ${args.pageIndex + 1}`,
        };
      }
      default:
        return undefined;
    }
  };
  /** @type {any} */ (window).__stubCalls = calls;
  /** @type {any} */ (window).webkit = {
    messageHandlers: {
      ipc: {
        /** @param {{ cmd: string, args: Record<string, any> }} message */
        postMessage(message) {
          calls.push(message);
          const value = reply(message.cmd, message.args);
          return value === undefined ? new Promise(() => {}) : Promise.resolve(clone(value));
        },
      },
    },
  };
}

/**
 * @param {import("playwright-core").Browser} browser
 * @param {{ width: number, height: number }} viewport
 * @param {StubFixtures} [fixtures]
 * @returns {Promise<import("playwright-core").Page>}
 */
export async function openApp(browser, viewport, fixtures = {}) {
  const page = await browser.newPage({ viewport });
  await page.route("**/*", async (route) => {
    const url = new URL(route.request().url());
    if (url.origin !== APP_ORIGIN) return route.abort();
    const path = normalize(url.pathname === "/" ? "/index.html" : url.pathname);
    try {
      const body = await readFile(join(DIST, path));
      await route.fulfill({ body, contentType: MIME[extname(path)] ?? "application/octet-stream" });
    } catch {
      await route.fulfill({ status: 404, body: "" });
    }
  });
  await page.addInitScript(installStub, fixtures);
  await page.goto(`${APP_ORIGIN}/index.html`);
  await page.waitForSelector(".app-shell");
  return page;
}

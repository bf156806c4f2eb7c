// Opens the built dist/ in Debian's Chromium with the native bridge stubbed. Every request to
// the app's origin is answered from dist/; any other request is aborted, so nothing leaves the
// machine.

import { readFile } from "node:fs/promises";
import { extname, join, normalize } from "node:path";
import { chromium, type Browser, type Page } from "playwright-core";

export const APP_ORIGIN = "http://app.localhost";
const DIST = join(import.meta.dirname, "../../../dist");

const MIME: Record<string, string> = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".png": "image/png",
};

export function launchChromium(): Promise<Browser> {
  return chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? "/usr/bin/chromium",
    args: ["--no-sandbox", "--disable-gpu", "--font-render-hinting=none"],
  });
}

/** What the stubbed commands reply; a command without an entry never replies. */
export interface StubFixtures {
  settings?: unknown;
  library?: unknown[];
  chapter?: unknown;
  /** Data URLs by page index (used modulo their count). */
  pageImages?: string[];
  /** Reply to process_page: "render" answers at once with the page rendered; "pending" never answers. */
  processPage?: "render" | "pending";
}

function installStub(fixtures: StubFixtures): void {
  const calls: { cmd: string; args: Record<string, unknown> }[] = [];
  const clone = <T>(value: T): T => JSON.parse(JSON.stringify(value)) as T;
  const reply = (cmd: string, args: Record<string, any>): unknown => {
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
        const chapter = clone(fixtures.chapter) as any;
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
  (window as any).__stubCalls = calls;
  (window as any).webkit = {
    messageHandlers: {
      ipc: {
        postMessage(message: { cmd: string; args: Record<string, unknown> }) {
          calls.push(message);
          const value = reply(message.cmd, message.args);
          return value === undefined ? new Promise(() => {}) : Promise.resolve(clone(value));
        },
      },
    },
  };
}

export async function openApp(
  browser: Browser,
  viewport: { width: number; height: number },
  fixtures: StubFixtures = {},
): Promise<Page> {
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

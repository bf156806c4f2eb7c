// The end-to-end harness: starts the real panelwright under WebKitWebDriver with
// PANELWRIGHT_AUTOMATION=1 in its own HOME and XDG folders, and drives it like a user.
//
//   const app = await startApp({ folders: makeUserFolders(), mangadexApiBaseUrl: server.url });
//   await app.invoke("list_chapters");
//   await app.quit();
//
// Run inside scripts/test-session (display, D-Bus and an unlocked keyring). PANELWRIGHT_BIN
// names the program (default: build/panelwright of the repository).
import { spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { Capabilities, WebDriver } from "selenium-webdriver";
import { Executor, HttpClient } from "selenium-webdriver/http/index.js";

const here = path.dirname(new URL(import.meta.url).pathname);
export const repoRoot = path.resolve(here, "..");
export const programPath = process.env.PANELWRIGHT_BIN ?? path.join(repoRoot, "build", "panelwright");
const launcher = path.join(here, "launch-app");

// A fresh set of user folders under one temporary root; `appData` is the program's data folder.
export function makeUserFolders(root = fs.mkdtempSync(path.join(os.tmpdir(), "panelwright-e2e-"))) {
  const folders = {
    root,
    home: path.join(root, "home"),
    dataHome: path.join(root, "data"),
    cacheHome: path.join(root, "cache"),
    configHome: path.join(root, "config"),
  };
  for (const dir of Object.values(folders)) fs.mkdirSync(dir, { recursive: true });
  folders.appData = path.join(folders.dataHome, "app.panelwright");
  return folders;
}

export function userEnvironment(folders) {
  return {
    HOME: folders.home,
    XDG_DATA_HOME: folders.dataHome,
    XDG_CACHE_HOME: folders.cacheHome,
    XDG_CONFIG_HOME: folders.configHome,
  };
}

async function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function waitUntil(what, check, timeoutMs = 30000, stepMs = 50) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check().catch(() => undefined);
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(stepMs);
  }
}

async function portOpen(port) {
  return new Promise((resolve) => {
    const socket = net.connect(port, "127.0.0.1", () => {
      socket.destroy();
      resolve(true);
    });
    socket.once("error", () => resolve(false));
  });
}

// Starts the program. `env` adds to (or overrides) the program's environment;
// `mangadexApiBaseUrl` points the chapter source at a loopback fake server. `browser`
// ({binary, args}) starts another program in its place (benchmarks compare with one).
export async function startApp({ folders = makeUserFolders(), env = {}, mangadexApiBaseUrl, browser } = {}) {
  const runDir = fs.mkdtempSync(path.join(os.tmpdir(), "panelwright-run-"));
  const port = await freePort();
  const driverEnv = {
    ...process.env,
    ...userEnvironment(folders),
    PANELWRIGHT_AUTOMATION: "1",
    PANELWRIGHT_BIN: programPath,
    PANELWRIGHT_E2E_RUN_DIR: runDir,
    ...(mangadexApiBaseUrl ? { PANELWRIGHT_MANGADEX_API_BASE_URL: mangadexApiBaseUrl } : {}),
    ...env,
  };
  const driverProcess = spawn("WebKitWebDriver", [`--port=${port}`], { env: driverEnv, stdio: "ignore" });
  let driver = null;
  try {
    await waitUntil("WebKitWebDriver", () => portOpen(port));
    const capabilities = new Capabilities({ "webkitgtk:browserOptions": browser ?? { binary: launcher, args: [] } });
    const startedAt = performance.timeOrigin + performance.now();
    driver = await WebDriver.createSession(new Executor(new HttpClient(`http://127.0.0.1:${port}`)), capabilities);
    await driver.manage().setTimeouts({ script: 120000 });
    const app = new App(driver, driverProcess, folders, runDir);
    app.startedAt = startedAt;
    if (!browser) await app.waitForPage();
    return app;
  } catch (error) {
    // A start that fails leaves no driver, program or run folder behind.
    await new App(driver, driverProcess, folders, runDir).quit();
    fs.rmSync(runDir, { recursive: true, force: true });
    throw error;
  }
}

export class App {
  constructor(driver, driverProcess, folders, runDir) {
    this.driver = driver;
    this.driverProcess = driverProcess;
    this.folders = folders;
    this.runDir = runDir;
  }

  // Waits until the front end's page has loaded.
  async waitForPage() {
    await waitUntil("the app page", () =>
      this.driver.executeScript(
        "return document.readyState === 'complete' && location.href.startsWith('app://localhost/');",
      ),
    );
  }

  // The program's process id: the process named panelwright that runs with this run's folder.
  pid() {
    for (const entry of fs.readdirSync("/proc")) {
      if (!/^\d+$/.test(entry)) continue;
      try {
        if (path.basename(fs.readlinkSync(`/proc/${entry}/exe`)) !== "panelwright") continue;
        if (fs.readFileSync(`/proc/${entry}/environ`, "utf8").includes(`PANELWRIGHT_E2E_RUN_DIR=${this.runDir}\0`)) return Number(entry);
      } catch {}
    }
    throw new Error("the program's process was not found");
  }

  // Calls a command from the page, as the front end does; rejects with an Error whose
  // message is the command's error text.
  async invoke(cmd, args) {
    const outcome = await this.driver.executeAsyncScript(
      `const [cmd, args, done] = arguments;
       window.webkit.messageHandlers.ipc.postMessage({ cmd, args }).then(
         (value) => done({ ok: true, value }),
         (error) => done({ ok: false, error: typeof error === "string" ? error : String(error?.message ?? error) }));`,
      cmd,
      args ?? {},
    );
    if (!outcome.ok) throw new Error(outcome.error);
    return outcome.value;
  }

  // The program's exit status once it has ended (null if it is still running at the deadline).
  async exitStatus(timeoutMs = 10000) {
    const file = path.join(this.runDir, "status");
    const text = await waitUntil("the program's exit", async () => fs.existsSync(file) && fs.readFileSync(file, "utf8"),
      timeoutMs).catch(() => null);
    return text === null ? null : Number(text.trim());
  }

  stderr() {
    const file = path.join(this.runDir, "stderr");
    return fs.existsSync(file) ? fs.readFileSync(file, "utf8") : "";
  }

  // Ends the session and the driver (and with them the program, if it still runs).
  async quit() {
    await this.driver?.quit().catch(() => {});
    if (this.driverProcess.exitCode === null) {
      const ended = new Promise((resolve) => this.driverProcess.once("exit", resolve));
      this.driverProcess.kill();
      await ended;
    }
  }
}

export { sleep, waitUntil };

// A stand-in for the shell's "ipc" handler whose replies are deferred: a test answers each
// call when it wants to, or lets a command answer at once through `auto`.

import { vi } from "vitest";
import type { AppState } from "../../../src/core/state";

export interface Call {
  cmd: string;
  args: Record<string, any>;
  settled: boolean;
  resolve(value: unknown): void;
  /** The shell rejects with the bare error text. */
  reject(text: string): void;
}

export class FakeBridge {
  readonly calls: Call[] = [];
  readonly auto = new Map<string, (args: Record<string, any>) => unknown>();

  install(): void {
    (window as any).webkit = {
      messageHandlers: { ipc: { postMessage: (message: { cmd: string; args: Record<string, any> }) => this.post(message) } },
    };
  }

  private post({ cmd, args }: { cmd: string; args: Record<string, any> }): Promise<unknown> {
    return new Promise((resolve, reject) => {
      const call: Call = {
        cmd,
        args,
        settled: false,
        resolve: (value) => {
          call.settled = true;
          resolve(JSON.parse(JSON.stringify(value ?? null)));
        },
        reject: (text) => {
          call.settled = true;
          reject(text);
        },
      };
      this.calls.push(call);
      const answer = this.auto.get(cmd);
      if (answer) {
        try {
          call.resolve(answer(args));
        } catch (error) {
          call.reject(String((error as Error).message));
        }
      }
    });
  }

  /** Forgets every call and answer, for the next test. */
  reset(): void {
    this.calls.length = 0;
    this.auto.clear();
  }

  commands(): string[] {
    return this.calls.map((call) => call.cmd);
  }

  callsOf(cmd: string): Call[] {
    return this.calls.filter((call) => call.cmd === cmd);
  }

  /** The one outstanding call of a command, waiting for it to be made. */
  async pending(cmd: string): Promise<Call> {
    for (let i = 0; i < 50; i++) {
      const open = this.calls.filter((call) => call.cmd === cmd && !call.settled);
      if (open.length > 1) throw new Error(`${open.length} outstanding ${cmd} calls`);
      if (open.length === 1) return open[0];
      await flush();
    }
    throw new Error(`no outstanding ${cmd} call; calls: ${this.commands().join(", ")}`);
  }

  emit(name: string, payload: unknown): void {
    window.__panelwrightEvent!(name, payload);
  }
}

export async function flush(): Promise<void> {
  for (let i = 0; i < 3; i++) await new Promise((resolve) => setTimeout(resolve, 0));
}

export interface TestApp {
  state: AppState;
  setState(patch: Partial<AppState>): void;
  stop(): void;
}

/** Loads a fresh copy of the front end into an empty page and starts it. */
export async function startTestApp(bridge: FakeBridge): Promise<TestApp> {
  vi.resetModules();
  document.body.innerHTML = '<div id="app"></div>';
  bridge.install();
  const { startApp } = await import("../../../src/start");
  const { uiRegistry } = await import("../../../src/registry");
  const { appState } = await import("../../../src/core/state");
  const { setState } = await import("../../../src/core/app");
  const stop = startApp(uiRegistry());
  return { state: appState, setState, stop };
}

export function click(selector: string): void {
  const element = document.querySelector<HTMLElement>(selector);
  if (!element) throw new Error(`nothing matches ${selector}`);
  element.click();
}

export async function clickAction(action: string): Promise<void> {
  click(`[data-action="${action}"]`);
  await flush();
}

// The set-up most test files share: before each test a fresh front end starts against a fake
// bridge that answers the settings (with a key), the library and page images at once; after it
// the app stops. The returned bridge and app stay the same objects across the tests.

import { afterEach, beforeEach } from "vitest";
import type { ChapterListItem } from "../../../src/core/records";
import { FakeBridge, flush, startTestApp, type TestApp } from "./fake_bridge";
import { SETTINGS_WITH_KEY, imageOf } from "./records";

export function useStartedApp(library: () => ChapterListItem[] = () => []): { bridge: FakeBridge; app: TestApp } {
  const bridge = new FakeBridge();
  let current: TestApp | null = null;
  const started = (): TestApp => {
    if (!current) throw new Error("the app is not started");
    return current;
  };
  const app: TestApp = {
    get state() {
      return started().state;
    },
    setState: (patch) => started().setState(patch),
    stop: () => started().stop(),
  };
  beforeEach(async () => {
    bridge.reset();
    bridge.auto.set("get_settings", () => SETTINGS_WITH_KEY);
    bridge.auto.set("list_chapters", library);
    bridge.auto.set("get_page_image", ({ chapterId, pageIndex }) => imageOf(chapterId, pageIndex));
    current = await startTestApp(bridge);
    await flush();
  });
  afterEach(() => {
    current?.stop();
    current = null;
    localStorage.clear();
  });
  return { bridge, app };
}

// The app's process and what it started, read from /proc: resident memory and CPU time.
import fs from "node:fs";

// The process and all its descendants, found through each thread's children.
function processTree(pid) {
  const tree = [pid];
  for (let i = 0; i < tree.length; i++) {
    for (const task of fs.readdirSync(`/proc/${tree[i]}/task`)) {
      const file = `/proc/${tree[i]}/task/${task}/children`;
      if (fs.existsSync(file)) tree.push(...fs.readFileSync(file, "utf8").trim().split(/\s+/).filter(Boolean));
    }
  }
  return tree;
}

// Resident memory in KiB of a process and of it with all its descendants (the web processes).
export function residentKiB(pid) {
  const rss = (p) => Number(/VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${p}/status`, "utf8"))?.[1] ?? 0);
  return { app: rss(pid), withWebProcesses: processTree(pid).reduce((sum, p) => sum + rss(p), 0) };
}

// CPU seconds used by the app and its web processes themselves (helpers not counted: a
// process's own times leave out its children's).
export function ownCpuSeconds(pid) {
  const ticks = (p) => {
    const fields = fs.readFileSync(`/proc/${p}/stat`, "utf8").replace(/^.*\) /, "").split(" ");
    return Number(fields[11]) + Number(fields[12]);
  };
  const web = processTree(pid)
    .slice(1)
    .filter((p) => /WebKit/.test(fs.readFileSync(`/proc/${p}/comm`, "utf8")));
  return { app: ticks(pid) / 100, web: web.reduce((sum, p) => sum + ticks(p), 0) / 100 };
}

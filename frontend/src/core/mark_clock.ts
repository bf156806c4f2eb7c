// The running marks (the chip's ring, the stage dot, the progress stripe) step every 150 ms on
// one clock kept here, not by CSS animations: WebKit services a CSS animation on every frame,
// stepped or not, and where the window is painted without a GPU each such frame costs real
// time (about a quarter of a core while a page waits on the model). Each mark holds its step
// in `--mark-step`; the CSS draws the step. The clock runs only while a mark is shown.

const STEP_MS = 150;

/** Each kind of mark and how many steps its cycle has. */
const MARKS: ReadonlyArray<readonly [selector: string, steps: number]> = [
  [".page-chip.running", 8],
  [".progress-panel.is-active .stage-dot", 8],
  [".progress-panel.is-indeterminate .progress-fill", 7],
];

let timer: ReturnType<typeof setTimeout> | undefined;

/** Gives every mark its step at `now` (the page's clock); false when no mark is shown. */
export function stepMarks(now = performance.now()): boolean {
  const tick = Math.floor(now / STEP_MS);
  let shown = false;
  for (const [selector, steps] of MARKS) {
    const step = String(tick % steps);
    for (const mark of document.querySelectorAll<HTMLElement>(selector)) {
      shown = true;
      if (mark.style.getPropertyValue("--mark-step") !== step) mark.style.setProperty("--mark-step", step);
    }
  }
  return shown;
}

function stepAtNextBoundary(): void {
  timer = setTimeout(
    () => {
      timer = undefined;
      if (stepMarks()) stepAtNextBoundary();
    },
    STEP_MS - (performance.now() % STEP_MS),
  );
}

/**
 * Gives the marks a render drew their step before the frame shows them, and keeps the clock
 * running while any is shown. Setting a custom property forces no style or layout pass.
 */
export function runMarkClock(): void {
  if (stepMarks() && timer === undefined) stepAtNextBoundary();
}

/** Stops the clock: the page is going away (the marks keep the step they show). */
export function stopMarkClock(): void {
  clearTimeout(timer);
  timer = undefined;
}

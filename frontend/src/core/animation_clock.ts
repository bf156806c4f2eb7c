// The running marks (the chip's ring, the stage dot, the progress stripe) move in steps of the
// same length, 150 ms. Started on one clock, their steps fall on the same frames, so the window
// is drawn once per step instead of once per step of each: each drawn frame costs real time
// where the window is painted without a GPU. Transitions keep their own start.

/** Puts every running CSS animation on the page's time origin. */
export function alignAnimations(): void {
  if (typeof document.getAnimations !== "function" || typeof CSSAnimation === "undefined") return;
  for (const animation of document.getAnimations()) {
    if (animation instanceof CSSAnimation && animation.startTime !== 0) animation.startTime = 0;
  }
}

let alignQueued = false;

/**
 * Aligns the marks a render drew in the next frame's callbacks, before that frame is drawn: asked
 * for during the render, the animations would force a style and layout pass there, and setting
 * their start a second one.
 */
export function alignAnimationsBeforeNextFrame(): void {
  if (alignQueued) return;
  alignQueued = true;
  requestAnimationFrame(() => {
    alignQueued = false;
    alignAnimations();
  });
}

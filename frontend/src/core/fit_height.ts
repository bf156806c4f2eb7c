// The reader's fit height: the inner height of the reader surface, at least 120 px,
// published as the custom property --reader-fit-height.

export const MIN_FIT_HEIGHT = 120;

export function fitHeightOf(surface: Element): number {
  const style = getComputedStyle(surface);
  const inner = surface.clientHeight - (parseFloat(style.paddingTop) || 0) - (parseFloat(style.paddingBottom) || 0);
  return Number.isFinite(inner) ? Math.max(MIN_FIT_HEIGHT, inner) : MIN_FIT_HEIGHT;
}

export function updateFitHeight(): void {
  requestAnimationFrame(() => {
    const surface = document.querySelector(".reader-surface");
    if (!surface) return;
    document.documentElement.style.setProperty("--reader-fit-height", `${fitHeightOf(surface)}px`);
  });
}

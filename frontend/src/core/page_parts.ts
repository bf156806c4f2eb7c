// The page is drawn in parts (the sidebar, the view, each open dialog). A render replaces only
// the parts whose markup changed: an unchanged part keeps its elements, so a progress event
// that redraws the sidebar does not parse and lay out again a library of thousands of rows.

export interface PartMarkup {
  key: string;
  markup: string;
}

interface DrawnPart extends PartMarkup {
  nodes: ChildNode[];
}

/** The parts drawn last into each container. */
const drawnParts = new Map<Node, DrawnPart[]>();

/** Parsed inert in a template: no image loads and no handler runs until the part is inserted. */
function parse(markup: string): ChildNode[] {
  const template = document.createElement("template");
  template.innerHTML = markup;
  return [...template.content.childNodes];
}

function stillIn(container: Node, part: DrawnPart): boolean {
  return part.nodes.every((node) => node.parentNode === container);
}

/** Puts `nodes` in order into the container, moving none that is already in place. */
function arrange(container: Node, nodes: ChildNode[]): void {
  const wanted = new Set<Node>(nodes);
  for (const child of [...container.childNodes]) if (!wanted.has(child)) child.remove();
  let cursor = container.firstChild;
  for (const node of nodes) {
    if (node === cursor) cursor = cursor.nextSibling;
    else container.insertBefore(node, cursor);
  }
}

/** Draws the parts into the container; returns the elements of the parts drawn anew. */
export function drawParts(container: Node, parts: readonly PartMarkup[]): Element[] {
  const before = new Map((drawnParts.get(container) ?? []).map((part) => [part.key, part]));
  const fresh: Element[] = [];
  const drawn = parts.map(({ key, markup }): DrawnPart => {
    const old = before.get(key);
    if (old && old.markup === markup && stillIn(container, old)) return old;
    const nodes = parse(markup);
    fresh.push(...nodes.filter((node): node is Element => node instanceof Element));
    return { key, markup, nodes };
  });
  arrange(container, drawn.flatMap((part) => part.nodes));
  drawnParts.set(container, drawn);
  return fresh;
}

function setMarkupOfPart(element: Element, markup: string): void {
  for (const parts of drawnParts.values()) {
    const part = parts.find((candidate) => candidate.nodes.some((node) => node.contains(element)));
    if (part) part.markup = markup;
  }
}

/** An element was changed in place: its part is drawn anew at the next render. */
export function partChangedInPlace(element: Element): void {
  setMarkupOfPart(element, "");
}

/**
 * An element's part was changed in place to exactly what `markup` draws: a next render that
 * draws the same keeps the part's elements.
 */
export function partRedrawnInPlace(element: Element, markup: string): void {
  setMarkupOfPart(element, markup);
}

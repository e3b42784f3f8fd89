// Structural sharing for backend replies: the next value with every part that equals the previous
// one replaced by the previous object itself. A reply that did not change is the previous object,
// so nothing redraws for it; in one that did, only the changed parts are new objects, so memoised
// pieces of the page skip the rest.
export function keepUnchanged<T>(previous: T, next: T): T {
  return share(previous, next) as T;
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && Object.getPrototypeOf(value) === Object.prototype;
}

function share(previous: unknown, next: unknown): unknown {
  if (Object.is(previous, next)) return previous;
  if (Array.isArray(previous) && Array.isArray(next)) return shareArray(previous, next);
  if (isPlainObject(previous) && isPlainObject(next)) return shareObject(previous, next);
  return next;
}

// Items that carry an `id` are matched by it, so a list that grew at its head keeps its old items.
function shareArray(previous: unknown[], next: unknown[]): unknown[] {
  const byId = new Map<unknown, unknown>();
  for (const item of previous) if (isPlainObject(item) && item.id !== undefined) byId.set(item.id, item);
  let same = previous.length === next.length;
  const out = next.map((item, i) => {
    const match = isPlainObject(item) && item.id !== undefined ? byId.get(item.id) : previous[i];
    const kept = match === undefined ? item : share(match, item);
    if (kept !== previous[i]) same = false;
    return kept;
  });
  return same ? previous : out;
}

function shareObject(previous: Record<string, unknown>, next: Record<string, unknown>): Record<string, unknown> {
  const keys = Object.keys(next);
  let same = keys.length === Object.keys(previous).length;
  const out: Record<string, unknown> = {};
  for (const key of keys) {
    const kept = Object.hasOwn(previous, key) ? share(previous[key], next[key]) : next[key];
    if (kept !== previous[key] || !Object.hasOwn(previous, key)) same = false;
    out[key] = kept;
  }
  return same ? previous : out;
}

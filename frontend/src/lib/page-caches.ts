// Caches that live as long as the page (for example the reports already fetched). Clearing the
// recorded data or importing a backup empties all of them at once.
const clearers = new Set<() => void>();

export function createPageCache<V>(): Map<string, V> {
  const cache = new Map<string, V>();
  clearers.add(() => cache.clear());
  return cache;
}

export function clearPageCaches(): void {
  clearers.forEach((clear) => clear());
}

// A realistic working day as tracker events for the harness: a few hundred foreground changes
// over editors, browsers on several sites, chat and music, short idle spells and a locked lunch
// break. Deterministic: the same seed gives the same day.

const activities = [
  { process: 'code', titles: ['main.cpp - quorlane - Visual Studio Code', 'report.ts - quorlane - Visual Studio Code'], weight: 8 },
  { process: 'firefox', titles: ['Pull requests · quorlane/quorlane · GitHub — Mozilla Firefox', 'Issues · GitHub — Mozilla Firefox'], weight: 5 },
  { process: 'firefox', titles: ['ChatGPT — Mozilla Firefox'], weight: 3 },
  { process: 'chrome', titles: ['Lo-fi beats - YouTube - Google Chrome'], weight: 2 },
  { process: 'slack', titles: ['general | Team - Slack', '<b>Release</b> thread | Team - Slack'], weight: 4 },
  { process: 'spotify', titles: ['Spotify Premium'], weight: 1 },
  { process: 'winword', titles: ['Quarterly plan.docx - Word'], weight: 2 },
];

function generator(seed) {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

function pick(random, list) {
  const total = list.reduce((sum, item) => sum + item.weight, 0);
  let at = random() * total;
  for (const item of list) {
    at -= item.weight;
    if (at < 0) return item;
  }
  return list[list.length - 1];
}

// Events from `startMs` (a local 08:00) to about ten hours later, in time order.
export function realisticDay(startMs, { seed = 7, switches = 300 } = {}) {
  const random = generator(seed);
  const events = [];
  let now = startMs;
  const lunchAt = startMs + 4 * 3600_000;
  let lunched = false;
  for (let i = 0; i < switches; i++) {
    const activity = pick(random, activities);
    const title = activity.titles[Math.floor(random() * activity.titles.length)];
    events.push({
      type: 'Sample',
      process_name: activity.process,
      window_title: title,
      window_state: random() < 0.2 ? 'maximized' : 'normal',
      timestamp_ms: now,
      monitor_count: 1,
    });
    // Mostly short stints, now and then a long focused one.
    const seconds = random() < 0.06 ? 300 + Math.floor(random() * 900) : 3 + Math.floor(random() * 150);
    now += seconds * 1000;
    if (!lunched && now > lunchAt) {
      lunched = true;
      events.push({ type: 'Away', reason: 'screen_locked', timestamp_ms: now });
      now += 50 * 60_000;
      continue;
    }
    if (random() < 0.04) {
      events.push({ type: 'IdleStarted', timestamp_ms: now });
      now += (2 + Math.floor(random() * 10)) * 60_000;
      events.push({ type: 'IdleEnded', timestamp_ms: now });
    }
  }
  // The screen is locked at the end of the day, so nothing stays open into the next one.
  events.push({ type: 'Away', reason: 'screen_locked', timestamp_ms: now });
  return { events, endMs: now };
}

// Feeds `events` to the harness through `ipc`, moving its clock to each event first.
export async function injectDay(ipc, events) {
  for (const event of events) {
    await ipc('harness_set_now', { nowMs: event.timestamp_ms });
    await ipc('harness_event', event);
  }
}

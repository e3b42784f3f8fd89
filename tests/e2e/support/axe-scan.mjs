// The accessibility engine (axe-core, from the page's node_modules) over the views of a recorded
// day on the fixture program. Needs QUORLANE_FRONTEND.
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { baseReplies, frames } from './fixtures.mjs';
import { recordedReplies } from './recorded-views.mjs';

const require = createRequire(join(process.env.QUORLANE_FRONTEND, 'package.json'));
const axeSource = readFile(require.resolve('axe-core/axe.min.js'), 'utf8');

// Wednesday 4 June 2025, 15:00 in Berlin.
const NOW = Date.UTC(2025, 5, 4, 13, 0);
const DAY_START = Date.UTC(2025, 5, 3, 22, 0);

export const views = ['dashboard', 'reports', 'activity', 'overview', 'profile', 'methodology', 'settings', 'about'];
// The element each view shows once its data is in.
export const ready = {
  dashboard: 'hourly-chart', reports: 'daily-chart', activity: 'history-filters', overview: 'dossier',
  profile: 'profile', methodology: 'methodology', settings: 'settings-view', about: 'about',
};

// The recorded day in the page of `fixture` (fixtureBrowser's).
export function openRecorded(fixture, { language = 'en', theme = 'light', width = 1280, height = 900 } = {}) {
  const settings = { idle_threshold_seconds: 30, autostart: false, language, theme, palette: 'default' };
  return fixture.open({
    replies: frames(baseReplies({ ...recordedReplies(DAY_START), get_settings: settings })),
    time: NOW,
    width,
    height,
    colorScheme: theme,
    language,
  });
}

// The serious and critical findings on the page as it is now, with up to three elements each;
// `rules` limits the scan to those rules (all of them when not given).
export async function findings(page, rules) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ content: await axeSource });
  const result = await page.evaluate(
    (only) => window.axe.run(document, { resultTypes: ['violations'], ...(only ? { runOnly: only } : {}) }),
    rules,
  );
  return result.violations
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id}: ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(' | ')}`);
}

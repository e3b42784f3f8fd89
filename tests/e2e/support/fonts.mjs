// Font sets for chromium, as fontconfig files of their own, so that a test draws the page with the
// faces it names whatever the machine has installed besides: "dejavu" (Debian's default sans) or
// "urw" (URW's Nimbus Sans, which Debian picks for Helvetica and Arial once fonts-urw-base35 is
// installed; its Vietnamese marks stand higher above capitals). Colour emoji come in both.
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const folders = {
  dejavu: ['/usr/share/fonts/truetype/dejavu'],
  urw: ['/usr/share/fonts/opentype/urw-base35', '/usr/share/fonts/truetype/dejavu'],
};
const preferred = { dejavu: 'DejaVu Sans', urw: 'Nimbus Sans' };
const emoji = '/usr/share/fonts/truetype/noto';

// Writes the fontconfig file of `set` and returns the environment that makes chromium use it. The
// file's folder goes when this process exits, whether its tests passed or not.
export function fontEnvironment(set) {
  const dirs = [...folders[set], emoji];
  for (const dir of dirs) if (!existsSync(dir)) throw new Error(`font folder ${dir} is missing: run scripts/install-deps.sh`);
  const home = mkdtempSync(join(tmpdir(), `quorlane-fonts-${set}-`));
  process.once('exit', () => rmSync(home, { recursive: true, force: true }));
  const family = preferred[set];
  const aliases = ['sans-serif', 'Helvetica Neue', 'Helvetica', 'Arial']
    .map((name) => `<alias binding="strong"><family>${name}</family><prefer><family>${family}</family></prefer></alias>`)
    .join('\n  ');
  const file = join(home, 'fonts.conf');
  writeFileSync(
    file,
    `<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  ${dirs.map((dir) => `<dir>${dir}</dir>`).join('\n  ')}
  <cachedir>${join(home, 'cache')}</cachedir>
  ${aliases}
</fontconfig>
`,
  );
  return { ...process.env, FONTCONFIG_FILE: file };
}

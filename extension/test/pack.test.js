// scripts/pack-extension: both archives, what each holds, and the same bytes
// whatever the umask, time zone or time of the run.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';
import { makeScratch, removeScratch } from './browser.js';

const REPO_DIR = fileURLToPath(new URL('../..', import.meta.url));
const PACK = join(REPO_DIR, 'scripts', 'pack-extension');

// What the browsers load, apart from the manifest.
const SHIPPED = [
  'address.js',
  'background.js',
  ...['off', 'on'].flatMap((set) => [128, 16, 32, 48].map((size) => `icons/${set}-${size}.png`)),
];

let scratch;
before(() => {
  scratch = makeScratch('quillane-pack-');
});
after(() => removeScratch(scratch));

const entries = (archive) =>
  execFileSync('unzip', ['-Z1', archive], { encoding: 'utf8' }).trim().split('\n');
const manifestOf = (archive) => JSON.parse(execFileSync('unzip', ['-p', archive, 'manifest.json']));

// Packs into `dir` of the scratch folder under `umask` and in time zone `TZ`.
function pack(dir, { umask = '022', TZ = 'UTC' } = {}) {
  const zip = join(scratch, dir, 'button.zip');
  const out = execFileSync('sh', ['-c', `umask ${umask} && "$0" "$1"`, PACK, zip], {
    env: { ...process.env, TZ },
    encoding: 'utf8',
  });
  // With one output named, the .xpi goes beside it.
  const xpi = join(scratch, dir, 'button.xpi');
  assert.deepEqual(out.trim().split('\n'), [zip, xpi]);
  return { zip, xpi };
}

test('writes the same bytes from run to run', async () => {
  const first = pack('first');
  await new Promise((done) => setTimeout(done, 1100));
  const second = pack('second', { umask: '077', TZ: 'Pacific/Kiritimati' });
  assert.ok(readFileSync(first.zip).equals(readFileSync(second.zip)), 'the zip archives differ');
  assert.ok(readFileSync(first.xpi).equals(readFileSync(second.xpi)), 'the xpi archives differ');
});

test('the zip carries the Chromium manifest with its key, the xpi the Firefox one', () => {
  const { zip, xpi } = pack('contents');
  const source = JSON.parse(readFileSync(join(REPO_DIR, 'extension', 'manifest.json'), 'utf8'));
  const key = readFileSync(join(REPO_DIR, 'extension', 'key.pub'), 'utf8').trim();
  for (const archive of [zip, xpi]) {
    assert.deepEqual(entries(archive), [...SHIPPED, 'manifest.json'].sort());
  }
  assert.deepEqual(manifestOf(zip), { ...source, key });

  const firefox = manifestOf(xpi);
  assert.equal(firefox.version, source.version);
  assert.deepEqual(firefox.background, { scripts: ['background.js'], type: 'module' });
  assert.equal(firefox.browser_specific_settings.gecko.id, 'quillane-button@quillane');
  // Chromium's keys have no place in Firefox, which would warn about them.
  for (const key of ['key', 'action']) assert.equal(key in firefox, false, key);
});

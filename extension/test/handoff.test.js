// End to end, once: the packed button, loaded from its unzipped archive,
// hands a link through the desktop's scheme handler lookup to a stand-in for
// Quillane, which records what it receives.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';
import { extensionIdForKey, launchWithButton, makeScratch, removeScratch } from './browser.js';
import { makeDesktop, waitForLines } from './stand-in.js';

const REPO_DIR = fileURLToPath(new URL('../..', import.meta.url));
const FILE = '1AbCdEfGhIjKlMnOpQrStUvWxYz_-0123';

test('the packed button hands the link unchanged to the tessaline handler', async () => {
  const root = makeScratch('quillane-handoff-');
  try {
    const archive = join(root, 'quillane-extension.zip');
    execFileSync(join(REPO_DIR, 'scripts', 'pack-extension'), [archive], { stdio: 'ignore' });
    const extensionDir = join(root, 'unpacked');
    execFileSync('unzip', ['-q', archive, '-d', extensionDir]);

    const key = readFileSync(join(REPO_DIR, 'extension', 'key.pub'), 'utf8').trim();
    const origin = `chrome-extension://${extensionIdForKey(key)}`;
    // xdg-open looks up x-scheme-handler associations only when it sees a
    // display. No X server answers here; headless Chromium never uses it.
    const { env, received } = makeDesktop(root, { DISPLAY: ':97' });

    const button = await launchWithButton({
      extensionDir,
      profileDir: join(root, 'profile'),
      env,
      // The choice a user makes by ticking "always allow" in the prompt.
      preferences: {
        protocol_handler: { allowed_origin_protocol_pairs: { [origin]: { tessaline: true } } },
      },
    });
    try {
      // The id comes from the key, not from where the archive was unpacked.
      assert.equal(`chrome-extension://${button.extensionId}`, origin);
      await button.open(`https://drive.google.com/file/d/${FILE}/view?usp=sharing`);
      const links = await button.click({ waitMs: 5000 });
      assert.deepEqual(links, [`tessaline://open?id=${FILE}`]);
      assert.deepEqual(await waitForLines(received, 10000), [`tessaline://open?id=${FILE}`]);
    } finally {
      await button.close();
    }
  } finally {
    removeScratch(root);
  }
});

// The toolbar button in headless Chromium: its page rules against the same
// table as the address module, a real press of the button through the
// DevTools protocol, and what a press does.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { extensionConsole, launchWithButton, makeScratch, removeScratch } from './browser.js';
import { ALL_CASES } from './address-cases.js';
import { linkForItem } from '../address.js';

const EXTENSION_DIR = fileURLToPath(new URL('..', import.meta.url));

// A press on a page that names an item sends a link at once; a press that
// should do nothing is given this long to show that it does nothing.
const LINK_WAIT_MS = 5000;
const NOTHING_WAIT_MS = 400;

// The manifest keys Chromium knows and the button may use, and those of the
// objects below them. Chromium loads a manifest with an unknown key without
// an error or an install warning, so this list is what keeps the keys of
// the Firefox manifest (`page_action`, `browser_specific_settings`,
// `background.scripts`) out of this one.
const CHROMIUM_KEYS = {
  '': [
    'action',
    'background',
    'commands',
    'description',
    'icons',
    'key',
    'manifest_version',
    'name',
    'permissions',
    'version',
  ],
  action: ['default_icon', 'default_title'],
  background: ['service_worker', 'type'],
};

describe('the button in Chromium', () => {
  let scratch;
  let button;

  before(async () => {
    scratch = makeScratch('quillane-button-');
    button = await launchWithButton({
      extensionDir: EXTENSION_DIR,
      profileDir: scratch,
      // The error console keeps the extension's errors only in developer mode.
      preferences: { extensions: { ui: { developer_mode: true } } },
      logFile: join(scratch, 'chromium.log'),
    });
  });

  after(async () => {
    await button?.close();
    removeScratch(scratch);
  });

  test('loads with no error, no warning and no permission to ask for', async () => {
    await button.open('chrome://extensions');
    const info = await button.page.evaluate(
      (id) => new Promise((done) => chrome.developerPrivate.getExtensionInfo(id, done)),
      button.extensionId,
    );
    assert.equal(info.state, 'ENABLED');
    assert.deepEqual(info.installWarnings, []);
    assert.deepEqual(info.manifestErrors, []);
    assert.deepEqual(info.runtimeErrors, []);
    // The error console leaves out the service worker's own errors, which
    // the browser's log has: none there either, once the worker has written
    // its page rules.
    assert.deepEqual(extensionConsole(join(scratch, 'chromium.log'), button.extensionId), []);
    const manifest = await button.worker.evaluate(() => chrome.runtime.getManifest());
    for (const [key, allowed] of Object.entries(CHROMIUM_KEYS)) {
      const keys = Object.keys(key ? manifest[key] : manifest);
      const unknown = keys.filter((k) => !allowed.includes(k));
      assert.deepEqual(unknown, [], `unknown keys in ${key || 'the manifest'}`);
    }
    // The keyboard shortcut presses the button.
    const commands = await button.worker.evaluate(() => chrome.commands.getAll());
    assert.deepEqual(
      commands.map(({ name, shortcut }) => ({ name, shortcut })),
      [{ name: '_execute_action', shortcut: 'Alt+Shift+Q' }],
    );
    // What the install prompt would list.
    assert.deepEqual(info.permissions.simplePermissions, []);
    assert.deepEqual(info.permissions.runtimeHostPermissions.hosts, []);
  });

  describe('a press on each page of the table', () => {
    for (const [address, item, { page = true } = {}] of ALL_CASES) {
      if (!page) continue;
      test(`${address} ${item ? `opens ${item}` : 'does nothing'}`, async () => {
        await button.open(address);
        const links = await button.click({ waitMs: item ? LINK_WAIT_MS : NOTHING_WAIT_MS });
        assert.deepEqual(links, item ? [linkForItem(item)] : []);
        // An external link never commits: the page stays. A disabled button
        // never runs the handler, so no badge either.
        assert.equal(button.page.url(), new URL(address).href);
        assert.equal(await button.badge(), '');
      });
    }
  });

  test('a press that finds no item in the address shows a badge and leaves the page', async () => {
    // Only a disagreement between the rules and the address module could
    // enable the button here; enabling it by hand stands in for that.
    await button.open('https://drive.google.com/drive/recent');
    await button.worker.evaluate(async () => {
      const [tab] = await chrome.tabs.query({ active: true });
      await chrome.action.enable(tab.id);
    });
    assert.deepEqual(await button.click({ waitMs: NOTHING_WAIT_MS }), []);
    assert.equal(await button.badge(), '?');
    assert.equal(button.page.url(), 'https://drive.google.com/drive/recent');
  });
});

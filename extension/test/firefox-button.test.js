// The button in headless Firefox ESR, as packed into its .xpi: the page
// action's shown state against the same table as the address module, a
// press as the keyboard shortcut makes it, and what a press does, down to
// the links the stand-in tessaline handler receives.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { endProcess, launchWithButton, startBus } from './firefox.js';
import { makeScratch, removeScratch } from './browser.js';
import { makeDesktop, waitForLines } from './stand-in.js';
import { ALL_CASES } from './address-cases.js';
import { linkForItem } from '../address.js';

const REPO_DIR = fileURLToPath(new URL('../..', import.meta.url));

// The addresses of the table that name no item but still show the page
// action, because a match pattern cannot count the characters of an
// identifier or tell which ones it holds. A press there sends nothing and
// hides the page action for the tab.
const NEAR_MISSES = new Set([
  'https://drive.google.com/drive/folders/abcdefghi',
  'https://drive.google.com/drive/folders/',
  'https://drive.google.com/drive/folders/1a2B3c4D5e6F7g8H9i0J-_kLmNoPqRs%21',
  'https://drive.google.com/open?id=',
]);

// A press on a page that names an item sends a link at once; a press that
// should do nothing is given this long to show that it does nothing. Firefox
// drops a press on a hidden page action before any code of the button runs,
// so that case needs less.
const LINK_WAIT_MS = 5000;
const NOTHING_WAIT_MS = 400;
const HIDDEN_WAIT_MS = 100;

describe('the button in Firefox', () => {
  let scratch;
  let bus;
  let button;
  let received;
  // The links a press should have handed to the stand-in, in order.
  const expected = [];

  before(async () => {
    scratch = makeScratch('quillane-firefox-');
    const xpi = join(scratch, 'quillane-extension.xpi');
    execFileSync(join(REPO_DIR, 'scripts', 'pack-extension'), [join(scratch, 'unused.zip'), xpi], {
      stdio: 'ignore',
    });
    bus = await startBus(scratch);
    const desktop = makeDesktop(scratch, { DBUS_SESSION_BUS_ADDRESS: bus.address });
    delete desktop.env.DISPLAY;
    received = desktop.received;
    button = await launchWithButton({
      xpiPath: xpi,
      profileDir: join(scratch, 'profile'),
      env: desktop.env,
      // Launch the desktop's handler without asking; the prompt has its own
      // test in headful Firefox.
      preferences: { 'network.protocol-handler.external.tessaline': true },
    });
  });

  after(async () => {
    await button?.close();
    if (bus) await endProcess(bus.child);
    removeScratch(scratch);
  });

  test('loads with no warning and asks for nothing but activeTab and menus', async () => {
    const state = await button.firefox.inChrome((id) => {
      const extension = pageActionOf(id).extension;
      return {
        warnings: extension.warnings,
        errors: extension.errors,
        permissions: [...extension.permissions],
        origins: extension.allowedOrigins.patterns.map((p) => p.pattern),
        uuid: extension.uuid,
      };
    }, button.extensionId);
    assert.deepEqual(state.warnings, []);
    assert.deepEqual(state.errors, []);
    assert.deepEqual(state.permissions, ['activeTab', 'menus']);
    // Its own pages only: no host the install prompt would list.
    assert.deepEqual(state.origins, [`moz-extension://${state.uuid}/*`]);
  });

  describe('a press on each page of the table', () => {
    for (const [address, item, { page = true } = {}] of ALL_CASES) {
      if (!page) continue;
      const nearMiss = NEAR_MISSES.has(address);
      const label = item ? `opens ${item}` : nearMiss ? 'shows, then hides' : 'does nothing';
      test(`${address} ${label}`, async () => {
        await button.open(address);
        assert.equal(await button.shown(), item !== null || nearMiss);
        const waitMs = item ? LINK_WAIT_MS : nearMiss ? NOTHING_WAIT_MS : HIDDEN_WAIT_MS;
        const links = await button.press({ waitMs });
        assert.deepEqual(links, item ? [linkForItem(item)] : []);
        if (item) expected.push(linkForItem(item));
        // An external link never commits: the page stays.
        assert.equal(await button.url(), new URL(address).href);
        assert.equal(await button.shown(), item !== null);
      });
    }

    test('the stand-in handler received every link, unchanged and in order', async () => {
      assert.ok(expected.length > 0);
      assert.deepEqual(await waitForLines(received, 10000, expected.length), expected);
    });
  });

  test('a near miss hides the button only until the tab shows another page', async () => {
    await button.open('https://drive.google.com/drive/folders/abcdefghi');
    assert.deepEqual(await button.press({ waitMs: NOTHING_WAIT_MS }), []);
    assert.equal(await button.shown(), false);
    await button.open('https://drive.google.com/drive/folders/abcdefghij');
    assert.equal(await button.shown(), true);
  });
});

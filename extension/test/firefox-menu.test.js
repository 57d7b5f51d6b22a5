// The context-menu entry in headful Firefox ESR, as packed into its .xpi, on
// an Xvfb display of its own: a real right-click on each link of a
// mail-like page and on Drive pages, what the menu then holds, the entry
// chosen with the keyboard, and the links that reach the stand-in tessaline
// handler; then a choice that wakes the suspended event page, and the entry
// after a restart of the browser. The button is installed for good (Debian's
// Firefox ESR takes an unsigned add-on so once signatures are not
// required), since a temporary add-on goes when Firefox quits. The tests run
// in order and share the one profile.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { endProcess, launchWithButton, startBus, startDisplay } from './firefox.js';
import { makeScratch, removeScratch } from './browser.js';
import { makeDesktop, waitForLines } from './stand-in.js';
import { MAIL_ADDRESS, MAIL_LINKS, mailPage } from './mail-page.js';
import { rightClickAt, waitFor, xdotool } from './x11.js';
import { linkForItem } from '../address.js';

const REPO_DIR = fileURLToPath(new URL('../..', import.meta.url));
const TITLE = 'Afficher dans Quillane';
const FILE_PAGE = 'https://drive.google.com/file/d/1FilePageItself-_0012/view?usp=sharing';
const FILE_PAGE_ITEM = '1FilePageItself-_0012';
const DOC_PAGE = 'https://docs.google.com/u/1/spreadsheets/d/1SheetPageItself0013/edit#gid=0';
const DOC_PAGE_ITEM = '1SheetPageItself0013';
const GECKO_ID = 'quillane-button@quillane';

// The page's context menu as the user sees it: whether it is open, whether
// it holds the entry, and whether the entry is the item selected. Runs in
// chrome scope.
function contextMenu(title) {
  const popup = document.getElementById('contentAreaContextMenu');
  const entries = [...popup.querySelectorAll('menuitem')].filter(
    (item) => item.getAttribute('label') === title && !item.hidden,
  );
  const active = popup.querySelector(':scope > [_moz-menuactive="true"]');
  return {
    open: popup.state === 'open',
    entry: entries.length,
    selected: active === null ? null : entries.includes(active) ? 'entry' : active.id || 'other',
  };
}

// The errors that Firefox's console holds from the add-on `id`'s own files:
// its uncaught errors and unhandled rejections. Runs in chrome scope.
function extensionErrors(id) {
  const origin = `moz-extension://${pageActionOf(id).extension.uuid}/`;
  return Services.console
    .getMessageArray()
    .filter((m) => m instanceof Ci.nsIScriptError && m.sourceName?.startsWith(origin))
    .map((m) => `${m.sourceName}:${m.lineNumber}: ${m.errorMessage}`);
}

describe('the context-menu entry in headful Firefox', () => {
  let scratch;
  let display;
  let bus;
  let desktop;
  let button;
  // Starts Firefox on the test's profile with the button, installed by
  // `install` (launchWithButton's options), and focuses its window.
  let launch;
  const expected = [];

  before(async () => {
    scratch = makeScratch('quillane-firefox-menu-');
    const xpi = join(scratch, 'quillane-extension.xpi');
    execFileSync(join(REPO_DIR, 'scripts', 'pack-extension'), [join(scratch, 'unused.zip'), xpi], {
      stdio: 'ignore',
    });
    display = await startDisplay();
    bus = await startBus(scratch);
    desktop = makeDesktop(scratch, {
      DISPLAY: display.display,
      DBUS_SESSION_BUS_ADDRESS: bus.address,
      GDK_BACKEND: 'x11',
      MOZ_ENABLE_WAYLAND: '0',
      NO_AT_BRIDGE: '1',
    });
    launch = async (install) => {
      button = await launchWithButton({
        ...install,
        profileDir: join(scratch, 'profile'),
        env: desktop.env,
        headless: false,
        pages: { [MAIL_ADDRESS]: mailPage() },
        preferences: {
          // Launch the desktop's handler without asking; the prompt has its
          // own test (firefox-handoff.test.js).
          'network.protocol-handler.external.tessaline': true,
          'xpinstall.signatures.required': false,
        },
      });
      const search = ['search', '--sync', '--onlyvisible', '--class', 'firefox'];
      const [window] = xdotool(desktop.env, ...search).split('\n');
      xdotool(desktop.env, 'windowfocus', '--sync', window);
    };
    await launch({ xpiPath: xpi, permanent: true });
  });

  after(async () => {
    await button?.close();
    if (bus) await endProcess(bus.child);
    if (display) await endProcess(display.child);
    removeScratch(scratch);
  });

  // The point of the display at `selector`'s first line box in the page, or
  // at the page's `x`, `y`.
  async function screenPoint({ selector, x, y }) {
    const origin = await button.firefox.inChrome(() => {
      const box = window.gBrowser.selectedBrowser.getBoundingClientRect();
      return { x: window.mozInnerScreenX + box.left, y: window.mozInnerScreenY + box.top };
    });
    if (!selector) return { x: origin.x + x, y: origin.y + y };
    const element = `document.querySelector(${JSON.stringify(selector)})`;
    const { result } = await button.firefox.send('script.evaluate', {
      expression: `JSON.stringify(${element}.getClientRects()[0])`,
      target: { context: button.context },
      awaitPromise: false,
    });
    const box = JSON.parse(result.value);
    return {
      x: origin.x + box.x + Math.min(box.width / 2, 40),
      y: origin.y + box.y + box.height / 2,
    };
  }

  const menuState = () => button.firefox.inChrome(contextMenu, TITLE);
  const until = (what, test) =>
    waitFor(async () => {
      const state = await menuState();
      return test(state) ? state : undefined;
    }, what);

  // Right-clicks at `point`; returns the menu once it is open.
  async function openMenu(point) {
    rightClickAt(desktop.env, point);
    return until('the context menu to open', (state) => state.open);
  }

  // Moves the selection up, one key at a time, until it is on the entry,
  // then presses Return; resolves once the menu has closed.
  async function chooseEntry() {
    let state = await menuState();
    for (let presses = 0; state.selected !== 'entry'; presses++) {
      assert.ok(presses < 40, 'the entry was never selected');
      const before = state.selected;
      xdotool(desktop.env, 'key', 'Up');
      state = await until('the selection to move', (s) => s.selected !== before);
    }
    xdotool(desktop.env, 'key', 'Return');
    await until('the context menu to close', (s) => !s.open);
  }

  async function dismiss() {
    xdotool(desktop.env, 'key', 'Escape');
    await until('the context menu to close', (s) => !s.open);
  }

  // Waits for the stand-in handler to have received `expected`; each link
  // went there from the tab where the menu was opened.
  async function handedOn() {
    assert.deepEqual(await waitForLines(desktop.received, 10000, expected.length), expected);
    assert.deepEqual(button.links, expected);
  }

  describe('a right-click on each link of a mail-like page', () => {
    // The near miss first, so that a link it sent would come before the next item's.
    const rows = MAIL_LINKS.map((link, row) => ({ ...link, row })).sort(
      (a, b) => (b.shows && !b.item) - (a.shows && !a.item),
    );
    for (const { address, item, shows, row } of rows) {
      const label = item
        ? `opens ${item}`
        : shows
          ? 'shows the entry, which does nothing'
          : 'has no entry';
      test(`${address} ${label}`, async () => {
        if ((await button.url()) !== MAIL_ADDRESS) await button.open(MAIL_ADDRESS);
        const menu = await openMenu(await screenPoint({ selector: `#link-${row}` }));
        assert.equal(menu.entry, shows ? 1 : 0);
        if (!shows) return dismiss();
        await chooseEntry();
        if (item) expected.push(linkForItem(item));
        await handedOn();
        assert.equal(await button.url(), MAIL_ADDRESS);
      });
    }
  });

  describe('a right-click on the page itself', () => {
    for (const [address, item] of [
      [FILE_PAGE, FILE_PAGE_ITEM],
      [DOC_PAGE, DOC_PAGE_ITEM],
      ['https://drive.google.com/drive/recent', null],
    ]) {
      test(`${address} ${item ? `opens ${item}` : 'has no entry'}`, async () => {
        await button.open(address);
        const menu = await openMenu(await screenPoint({ x: 600, y: 300 }));
        assert.equal(menu.entry, item ? 1 : 0);
        if (!item) return dismiss();
        await chooseEntry();
        expected.push(linkForItem(item));
        await handedOn();
        assert.equal(await button.url(), new URL(address).href);
      });
    }
  });

  test('a choice wakes the suspended event page, which kept its items', async () => {
    const backgroundState = (terminate) =>
      button.firefox.inChrome(
        async (id, terminate) => {
          const extension = pageActionOf(id).extension;
          if (terminate) await extension.terminateBackground();
          return String(extension.backgroundState);
        },
        button.extensionId,
        terminate,
      );
    assert.equal(await backgroundState(true), 'stopped');
    await button.open(MAIL_ADDRESS);
    const menu = await openMenu(await screenPoint({ selector: '#link-0' }));
    assert.equal(menu.entry, 1);
    await chooseEntry();
    expected.push(linkForItem(MAIL_LINKS[0].item));
    await handedOn();
    assert.equal(await backgroundState(false), 'running');
  });

  test('after a restart of the browser, the entry is there once and works, with no error', async () => {
    assert.deepEqual(await button.firefox.inChrome(extensionErrors, GECKO_ID), []);
    await button.close();
    button = undefined;
    await launch({ installedId: GECKO_ID });
    await button.open(MAIL_ADDRESS);
    const menu = await openMenu(await screenPoint({ selector: '#link-1' }));
    assert.equal(menu.entry, 1);
    await chooseEntry();
    expected.push(linkForItem(MAIL_LINKS[1].item));
    assert.deepEqual(await waitForLines(desktop.received, 10000, expected.length), expected);
    // The restarted browser's tab has sent this one link.
    assert.deepEqual(button.links, expected.slice(-1));
    assert.deepEqual(await button.firefox.inChrome(extensionErrors, GECKO_ID), []);
  });
});

// The context-menu entry in Chromium, headful on an Xvfb display of its own:
// a real right-click on each link of a mail-like page and on Drive pages,
// the entry chosen with the keyboard, and the links that reach the stand-in
// tessaline handler; the button's Alt+Shift+Q still presses the button. The
// packed extension is loaded, so that its fixed id lets the profile allow
// its tessaline links beforehand. The tests run in order and share the one
// browser.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import {
  extensionConsole,
  extensionIdForKey,
  launchWithButton,
  makeScratch,
  removeScratch,
} from './browser.js';
import { endProcess, startBus, startDisplay } from './firefox.js';
import { makeDesktop, waitForLines } from './stand-in.js';
import { MAIL_ADDRESS, MAIL_LINKS, mailPage } from './mail-page.js';
import { pressUntilClosed, rightClickForMenuWindow, waitFor, xdotool } from './x11.js';
import { linkForItem } from '../address.js';

const REPO_DIR = fileURLToPath(new URL('../..', import.meta.url));
const FOLDER_PAGE = 'https://drive.google.com/drive/u/1/folders/1FolderPageItself_0010?usp=sharing';
const FOLDER_PAGE_ITEM = '1FolderPageItself_0010';
const DOC_PAGE = 'https://docs.google.com/presentation/d/1SlidesPageItself0011/edit#slide=id.p';
const DOC_PAGE_ITEM = '1SlidesPageItself0011';

// Chromium puts an extension's one visible item at the top level of the
// menu, near its end: in a link's menu right above the developer tools'
// "Inspect", which ends it; in a page's menu above "View page source" and
// "Inspect". From a menu with nothing selected, Up selects the last item.
// (Were the entry elsewhere, no link would come and the test would fail.)
const CHOOSE_LINK_ENTRY = ['Up', 'Up', 'Return'];
const CHOOSE_PAGE_ENTRY = ['Up', 'Up', 'Up', 'Return'];

describe('the context-menu entry in headful Chromium', () => {
  let scratch;
  let display;
  let bus;
  let desktop;
  let button;
  // Starts the browser on the test's profile, writing `preferences` into it
  // first when given, with a log of its own in `logFile`.
  let launch;
  let launches = 0;
  let logFile;
  // The links handed to the stand-in handler so far, in order.
  const expected = [];

  before(async () => {
    scratch = makeScratch('quillane-menu-');
    const archive = join(scratch, 'quillane-extension.zip');
    execFileSync(join(REPO_DIR, 'scripts', 'pack-extension'), [archive], { stdio: 'ignore' });
    const extensionDir = join(scratch, 'unpacked');
    execFileSync('unzip', ['-q', archive, '-d', extensionDir]);
    const key = readFileSync(join(REPO_DIR, 'extension', 'key.pub'), 'utf8').trim();
    const origin = `chrome-extension://${extensionIdForKey(key)}`;
    display = await startDisplay();
    bus = await startBus(scratch);
    desktop = makeDesktop(scratch, {
      DISPLAY: display.display,
      DBUS_SESSION_BUS_ADDRESS: bus.address,
    });
    launch = (preferences) => {
      logFile = join(scratch, `chromium-${++launches}.log`);
      return launchWithButton({
        extensionDir,
        profileDir: join(scratch, 'profile'),
        env: desktop.env,
        headless: false,
        pages: { [MAIL_ADDRESS]: mailPage() },
        preferences,
        logFile,
      });
    };
    button = await launch({
      extensions: { ui: { developer_mode: true } },
      // The choice a user makes by ticking "always allow" in the prompt.
      protocol_handler: { allowed_origin_protocol_pairs: { [origin]: { tessaline: true } } },
    });
  });

  after(async () => {
    await button?.close();
    if (bus) await endProcess(bus.child);
    if (display) await endProcess(display.child);
    removeScratch(scratch);
  });

  // The point of the display at `selector`'s first line box, or at the
  // page's `x`, `y`.
  async function screenPoint({ selector, x, y }) {
    return button.page.evaluate(
      ({ selector, x, y }) => {
        const border = (window.outerWidth - window.innerWidth) / 2;
        const top = window.screenY + window.outerHeight - window.innerHeight - border;
        const left = window.screenX + border;
        if (!selector) return { x: left + x, y: top + y };
        const box = document.querySelector(selector).getClientRects()[0];
        return { x: left + box.x + Math.min(box.width / 2, 40), y: top + box.y + box.height / 2 };
      },
      { selector, x, y },
    );
  }

  // Waits for the stand-in handler to have received `expected`, and nothing more.
  async function handedOn() {
    const received = await waitForLines(desktop.received, 10000, expected.length);
    assert.deepEqual(received, expected);
  }

  const menuHeights = new Map();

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
        if (button.page.url() !== MAIL_ADDRESS) await button.open(MAIL_ADDRESS);
        const point = await screenPoint({ selector: `#link-${row}` });
        const menu = await rightClickForMenuWindow(desktop.env, point);
        menuHeights.set(address, menu.height);
        if (shows) {
          await pressUntilClosed(desktop.env, menu.window, ...CHOOSE_LINK_ENTRY);
          if (item) expected.push(linkForItem(item));
          await handedOn();
          // The link went to the tab of the menu, and an external link never
          // commits: the mail stays.
          if (item) assert.equal(button.links.at(-1), linkForItem(item));
          assert.equal(button.page.url(), MAIL_ADDRESS);
        } else {
          await pressUntilClosed(desktop.env, menu.window, 'Escape');
        }
      });
    }

    test('the entry is in the menu of the item links and the near miss alone', () => {
      const heights = (shows) =>
        new Set(MAIL_LINKS.filter((l) => l.shows === shows).map((l) => menuHeights.get(l.address)));
      const [withEntry, ...more] = heights(true);
      const [withoutEntry, ...others] = heights(false);
      assert.deepEqual([more, others], [[], []], 'menus of one kind differ in height');
      assert.ok(withEntry > withoutEntry, `${withEntry} is not taller than ${withoutEntry}`);
    });
  });

  describe('a right-click on the page itself', () => {
    const pages = [
      [FOLDER_PAGE, FOLDER_PAGE_ITEM],
      [DOC_PAGE, DOC_PAGE_ITEM],
    ];
    const heights = {};
    for (const [address, item] of pages) {
      test(`${address} opens ${item}`, async () => {
        await button.open(address);
        const point = await screenPoint({ x: 600, y: 400 });
        const menu = await rightClickForMenuWindow(desktop.env, point);
        heights.item = menu.height;
        await pressUntilClosed(desktop.env, menu.window, ...CHOOSE_PAGE_ENTRY);
        expected.push(linkForItem(item));
        await handedOn();
        assert.equal(button.page.url(), new URL(address).href);
      });
    }

    test('https://drive.google.com/drive/recent has no entry', async () => {
      await button.open('https://drive.google.com/drive/recent');
      const point = await screenPoint({ x: 600, y: 400 });
      const menu = await rightClickForMenuWindow(desktop.env, point);
      await pressUntilClosed(desktop.env, menu.window, 'Escape');
      assert.ok(heights.item > menu.height, `${heights.item} is not taller than ${menu.height}`);
    });
  });

  test("the button's Alt+Shift+Q still presses the button", async () => {
    await button.open(FOLDER_PAGE);
    // The page rules have matched the page by the time it has loaded (the
    // button tests press at once, too).
    const search = ['search', '--onlyvisible', '--class', 'chromium'];
    const [window] = xdotool(desktop.env, ...search).split('\n');
    xdotool(desktop.env, 'windowfocus', '--sync', window, 'key', '--clearmodifiers', 'alt+shift+q');
    expected.push(linkForItem(FOLDER_PAGE_ITEM));
    await handedOn();
  });

  test('a choice wakes the stopped service worker, which keeps its items', async () => {
    await button.pageSession.send('ServiceWorker.enable');
    await button.pageSession.send('ServiceWorker.stopAllWorkers');
    const workerTargets = async () => {
      const { targetInfos } = await button.browserSession.send('Target.getTargets');
      return targetInfos.filter((t) => t.type === 'service_worker').length;
    };
    const none = async () => ((await workerTargets()) === 0 ? true : undefined);
    await waitFor(none, 'the worker to stop');
    await button.open(MAIL_ADDRESS);
    const { item } = MAIL_LINKS[0];
    const point = await screenPoint({ selector: '#link-0' });
    const menu = await rightClickForMenuWindow(desktop.env, point);
    await pressUntilClosed(desktop.env, menu.window, ...CHOOSE_LINK_ENTRY);
    expected.push(linkForItem(item));
    await handedOn();
    assert.equal(await workerTargets(), 1, 'the choice started the worker again');
  });

  // Ends the browser, so that its log is complete, and checks that the
  // extension printed nothing there: a failure to write the items (an id
  // created twice, say) is an unhandled rejection of its background.
  async function closeWithNoErrors() {
    const { extensionId } = button;
    await button.close();
    button = undefined;
    assert.deepEqual(extensionConsole(logFile, extensionId), []);
  }

  // However the browser carries the items over a restart (keeping them, or
  // writing them anew at the events of a start), there is one entry.
  test('after a restart of the browser, the entry is there once and works, with no error', async () => {
    await closeWithNoErrors();
    button = await launch();
    await button.open(MAIL_ADDRESS);
    const { address, item } = MAIL_LINKS[0];
    const menu = await rightClickForMenuWindow(
      desktop.env,
      await screenPoint({ selector: '#link-0' }),
    );
    assert.equal(menu.height, menuHeights.get(address));
    // Two items of the extension would be gathered in a submenu, which the
    // keys would open instead of choosing the entry.
    await pressUntilClosed(desktop.env, menu.window, ...CHOOSE_LINK_ENTRY);
    expected.push(linkForItem(item));
    await handedOn();
    await closeWithNoErrors();
  });
});

// End to end in a headful Firefox ESR on a display of its own: the first
// press asks whether the button may open tessaline links, "always allow" is
// kept for the button's own origin, and a real press of the keyboard
// shortcut then hands the next link to the stand-in handler without a
// prompt. The tests run in order and share the one browser.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { endProcess, launchWithButton, startBus, startDisplay } from './firefox.js';
import { makeScratch, removeScratch } from './browser.js';
import { makeDesktop, waitForLines } from './stand-in.js';
import { linkForItem } from '../address.js';

const REPO_DIR = fileURLToPath(new URL('../..', import.meta.url));
const FILE = '1AbCdEfGhIjKlMnOpQrStUvWxYz_-0123';
const DOC = '1BxiMVs0XRA5nFMdKvBdBZjgmUUqptlbs74OgvE2upms';

// Firefox names the button's origin moz-extension://<uuid> after a uuid it
// draws at install, unless the profile pins it.
const UUID = '0c5a7f4e-9d3b-4c1e-8a2f-6b7d9e0f1a2b';
const ORIGIN = `moz-extension://${UUID}`;
const GECKO_ID = 'quillane-button@quillane';
const PERMISSION = 'open-protocol-handler^tessaline';

// What the tab-modal dialog of the current tab shows: null when there is
// none, `{ loading: true }` while it is still being filled in. Runs in
// chrome scope.
function openDialog() {
  const { gBrowser } = window;
  const manager = gBrowser.getTabDialogBox(gBrowser.selectedBrowser).getTabDialogManager();
  const dialog = manager._dialogs[0];
  if (!dialog) return null;
  const { document } = dialog._frame.contentWindow;
  const description = document.getElementById('description');
  const filled = document.l10n && description?.getAttribute('data-l10n-id');
  if (document.readyState !== 'complete' || !filled) return { loading: true };
  return {
    url: document.location.href,
    description: document.l10n.getAttributes(document.getElementById('description')),
    remember: document.l10n.getAttributes(document.getElementById('remember-label')),
  };
}

// Whether the page action's button is drawn in the address bar, as the user
// sees it. Runs in chrome scope.
function drawnInAddressBar(id) {
  const action = pageActionOf(id).browserPageAction;
  const node = window.BrowserPageActions.urlbarButtonNodeForActionID(action.id);
  return Boolean(node && !node.hidden && node.getBoundingClientRect().width > 0);
}

// Polls `check` until it gives `expected` or `timeoutMs` have passed; gives
// its last answer.
async function settle(check, expected, timeoutMs = 2000) {
  let value = await check();
  for (let waited = 0; waited < timeoutMs && value !== expected; waited += 50) {
    await new Promise((done) => setTimeout(done, 50));
    value = await check();
  }
  return value;
}

describe('the button in headful Firefox, handing links to the desktop', () => {
  let scratch;
  let display;
  let bus;
  let desktop;
  let button;

  before(async () => {
    scratch = makeScratch('quillane-firefox-handoff-');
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
    button = await launchWithButton({
      xpiPath: xpi,
      profileDir: join(scratch, 'profile'),
      env: desktop.env,
      headless: false,
      preferences: {
        'extensions.webextensions.uuids': JSON.stringify({ [GECKO_ID]: UUID }),
        // The dialog's buttons otherwise wait a second before they respond.
        'security.dialog_enable_delay': 0,
      },
    });
  });

  after(async () => {
    await button?.close();
    if (bus) await endProcess(bus.child);
    if (display) await endProcess(display.child);
    removeScratch(scratch);
  });

  test('the first press asks whether Quillane may open tessaline links', async () => {
    await button.open(`https://drive.google.com/file/d/${FILE}/view?usp=sharing`);
    assert.deepEqual(await button.press({ waitMs: 5000 }), [linkForItem(FILE)]);
    let dialog = null;
    for (let waited = 0; waited < 5000 && (!dialog || dialog.loading); waited += 50) {
      dialog = await button.firefox.inChrome(openDialog);
      if (!dialog || dialog.loading) await new Promise((done) => setTimeout(done, 50));
    }
    assert.deepEqual(dialog, {
      url: 'chrome://mozapps/content/handling/permissionDialog.xhtml',
      description: {
        id: 'permission-dialog-description-extension-app',
        args: {
          appName: 'Quillane stand-in',
          extension: 'Quillane',
          host: ORIGIN,
          scheme: 'tessaline',
        },
      },
      remember: {
        id: 'permission-dialog-remember-extension',
        args: { host: ORIGIN, scheme: 'tessaline' },
      },
    });
    // Nothing reaches the handler before the user answers.
    assert.deepEqual(await waitForLines(desktop.received, 300), []);
  });

  test('"always allow" opens the link and is kept for the button\'s own origin', async () => {
    await button.firefox.inChrome(() => {
      const { gBrowser } = window;
      const manager = gBrowser.getTabDialogBox(gBrowser.selectedBrowser).getTabDialogManager();
      const { document } = manager._dialogs[0]._frame.contentWindow;
      document.getElementById('remember').checked = true;
      document.querySelector('dialog').getButton('accept').click();
    });
    assert.deepEqual(await waitForLines(desktop.received, 10000), [linkForItem(FILE)]);
    const stored = await button.firefox.inChrome(
      (origin, permission) =>
        Services.perms.testPermissionFromPrincipal(
          Services.scriptSecurityManager.createContentPrincipalFromOrigin(origin),
          permission,
        ) === Services.perms.ALLOW_ACTION,
      ORIGIN,
      PERMISSION,
    );
    assert.equal(stored, true);
    assert.equal(await button.firefox.inChrome(openDialog), null);
  });

  test('a real press of the keyboard shortcut opens the next item with no prompt', async () => {
    const drawn = () => button.firefox.inChrome(drawnInAddressBar, button.extensionId);
    await button.open('https://drive.google.com/drive/recent');
    assert.equal(await settle(drawn, false), false);
    await button.open(`https://docs.google.com/document/d/${DOC}/edit`);
    assert.equal(await settle(drawn, true), true);
    const { env } = desktop;
    const search = ['search', '--sync', '--onlyvisible', '--class', 'firefox'];
    const [window] = execFileSync('xdotool', search, { env, encoding: 'utf8' }).split('\n');
    const before = button.links.length;
    const keys = ['windowfocus', '--sync', window, 'key', '--clearmodifiers', 'alt+shift+q'];
    execFileSync('xdotool', keys, { env });
    assert.deepEqual(await button.linksSince(before, 5000), [linkForItem(DOC)]);
    assert.deepEqual(await waitForLines(desktop.received, 10000, 2), [
      linkForItem(FILE),
      linkForItem(DOC),
    ]);
    assert.equal(await button.firefox.inChrome(openDialog), null);
  });
});

// Headless Chromium with the toolbar button loaded, for the browser tests.
//
// The browser is Debian's `chromium` from PATH; Playwright's own browser
// builds are never fetched. Playwright passes `--headless`, which in
// Chromium 132 and later, Debian's 156 included, is the new headless mode:
// the full browser, so extensions, their service workers and external
// protocol launches all work. Debian's launcher script adds its own
// `--load-extension=` (empty when no system extension is installed); ours
// comes later on the command line and wins. Playwright passes
// `--disable-extensions`, which `--disable-extensions-except` overrides for
// the one extension named.
//
// Nothing leaves the machine: every http and https request is answered by
// a stub page through request routing. Playwright's own switches turn off
// the upgrade of http addresses to https, so an `http:` row stays `http:`.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

const FLAGS = [
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  // Lets the DevTools protocol press the toolbar button (Extensions domain).
  '--enable-unsafe-extension-debugging',
];

/** The size of a headful browser's window, in pixels of the display. */
export const WINDOW_SIZE = { width: 1280, height: 800 };

const HEADFUL_FLAGS = [
  '--ozone-platform=x11',
  '--window-position=0,0',
  `--window-size=${WINDOW_SIZE.width},${WINDOW_SIZE.height}`,
  // No bar above the page that warns of the switches of a test run (the
  // sandbox is off as root), which would move the page while it slides in.
  '--test-type',
];

/**
 * The browser's id for an extension with manifest key `key`: the first 32
 * hex digits of the SHA-256 of the key, each written as a letter a to p.
 */
export function extensionIdForKey(key) {
  const hex = createHash('sha256').update(Buffer.from(key, 'base64')).digest('hex');
  const letter = (digit) => String.fromCharCode(97 + parseInt(digit, 16));
  return [...hex.slice(0, 32)].map(letter).join('');
}

/**
 * The console messages of the extension `extensionId` in the browser log
 * `logFile`: what it printed to the console, its uncaught errors and its
 * unhandled rejections, one line each.
 */
export function extensionConsole(logFile, extensionId) {
  if (!existsSync(logFile)) return [];
  const source = `source: chrome-extension://${extensionId}/`;
  return readFileSync(logFile, 'utf8')
    .split('\n')
    .filter((line) => line.includes(':CONSOLE') && line.includes(source));
}

/** Makes a fresh scratch folder; the caller removes it with `removeScratch`. */
export function makeScratch(prefix) {
  return mkdtempSync(join(tmpdir(), prefix));
}

export function removeScratch(dir) {
  rmSync(dir, { recursive: true, force: true });
}

/**
 * Launches Chromium on the profile folder `profileDir` with only the
 * extension in `extensionDir` loaded. `preferences`, when given, is written
 * as the profile's Preferences before the first start. `env` is the
 * environment of the browser process. With `headless` false, the browser
 * opens a window of WINDOW_SIZE at the top left of the X display in `env`,
 * its page as large as the window lets it be. `pages` maps addresses to the
 * HTML that answers them in place of the stub page. With `logFile`, the
 * browser writes its log there, the console of every page and worker
 * included (see `extensionConsole`). Returns a `Button` ready to use; the
 * caller closes it.
 */
export async function launchWithButton({
  extensionDir,
  profileDir,
  preferences,
  env,
  headless = true,
  pages = {},
  logFile,
}) {
  if (preferences) {
    mkdirSync(join(profileDir, 'Default'), { recursive: true });
    writeFileSync(join(profileDir, 'Default', 'Preferences'), JSON.stringify(preferences));
  }
  const context = await chromium.launchPersistentContext(profileDir, {
    executablePath: chromiumOnPath(),
    headless,
    viewport: headless ? undefined : null,
    // Playwright turns the sandbox off unless asked; keep it on where it can
    // run, that is everywhere but as root.
    chromiumSandbox: process.getuid?.() !== 0,
    env: env ?? process.env,
    args: [
      ...FLAGS,
      ...(headless ? [] : HEADFUL_FLAGS),
      ...(logFile ? ['--enable-logging', '--v=0', `--log-file=${logFile}`] : []),
      `--disable-extensions-except=${extensionDir}`,
      `--load-extension=${extensionDir}`,
    ],
  });
  try {
    await context.route(/^https?:/, (route) =>
      route.fulfill({
        status: 200,
        contentType: 'text/html',
        body: pages[route.request().url()] ?? '<title>Drive</title>',
      }),
    );
    const worker =
      context.serviceWorkers()[0] ?? (await context.waitForEvent('serviceworker'));
    const page = context.pages()[0] ?? (await context.newPage());
    const pageSession = await context.newCDPSession(page);
    const browserSession = await context.browser().newBrowserCDPSession();
    const button = new Button(context, worker, page, pageSession, browserSession);
    await button.start();
    return button;
  } catch (error) {
    await context.close();
    throw error;
  }
}

/** One browser, one tab, and the toolbar button of the extension. */
class Button {
  constructor(context, worker, page, pageSession, browserSession) {
    this.context = context;
    this.worker = worker;
    this.page = page;
    this.extensionId = new URL(worker.url()).host;
    this.pageSession = pageSession;
    this.browserSession = browserSession;
    // Every `tessaline:` navigation of the tab, in order.
    this.links = [];
  }

  async start() {
    this.pageSession.on('Network.requestWillBeSent', ({ request }) => {
      if (request.url.startsWith('tessaline:')) this.links.push(request.url);
    });
    await this.pageSession.send('Network.enable');
    // The page rules are written when the extension is installed; wait for
    // them, so that the first page loaded is matched against them.
    await this.worker.evaluate(async () => {
      for (let i = 0; i < 100; i++) {
        const rules = await new Promise((done) =>
          chrome.declarativeContent.onPageChanged.getRules(undefined, done),
        );
        if (rules.length > 0) return;
        await new Promise((done) => setTimeout(done, 50));
      }
      throw new Error('the page rules were never written');
    });
  }

  /** Loads `address` in the tab, answered by the stub page. */
  async open(address) {
    await this.page.goto(address);
  }

  /**
   * Presses the toolbar button on the tab, as a user's click does: a
   * disabled button ignores it. Returns the `tessaline:` links the tab was
   * sent to within `waitMs` (a link ends the wait at once).
   */
  async click({ waitMs = 400 } = {}) {
    const before = this.links.length;
    const { targetInfos } = await this.browserSession.send('Target.getTargets', {
      filter: [{ type: 'tab' }],
    });
    if (targetInfos.length !== 1) throw new Error(`expected one tab, found ${targetInfos.length}`);
    await this.browserSession.send('Extensions.triggerAction', {
      id: this.extensionId,
      targetId: targetInfos[0].targetId,
    });
    for (let waited = 0; waited < waitMs && this.links.length === before; waited += 20) {
      await new Promise((done) => setTimeout(done, 20));
    }
    return this.links.slice(before);
  }

  /** The badge text of the button on the current tab. */
  async badge() {
    return this.worker.evaluate(async () => {
      const [tab] = await chrome.tabs.query({ active: true });
      return chrome.action.getBadgeText({ tabId: tab.id });
    });
  }

  async close() {
    await this.context.close();
  }
}

function chromiumOnPath() {
  return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
}

// Debian's Firefox ESR with the button installed, driven over WebDriver BiDi
// for the browser tests.
//
// Firefox speaks BiDi itself: it is started with a remote-debugging port, and
// node talks to it over a plain WebSocket. Release and ESR builds refuse
// unsigned add-ons in a profile by default, so the button is installed as a
// temporary add-on (`webExtension.install`), which is what a developer does
// by hand in about:debugging.
//
// Nothing leaves the machine: every http and https request of a page is
// answered by a stub page through network interception, and the proxy
// points at a local port that nothing listens on, for whatever Firefox
// itself might try to reach.
import { spawn } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { join } from 'node:path';

// Every process the tests start, so that they end even when a test fails or
// node exits early.
const started = new Set();
process.on('exit', () => {
  for (const child of started) killGroup(child, 'SIGKILL');
});

/**
 * Starts `command` in a process group of its own and returns the child.
 * `endProcess` ends it; so does the exit of node. When it exits, whatever
 * it started and left behind in its group (a browser's content processes)
 * is ended with it.
 */
export function startProcess(command, args, options = {}) {
  const child = spawn(command, args, {
    stdio: ['ignore', 'pipe', 'pipe'],
    ...options,
    detached: true,
  });
  started.add(child);
  child.on('exit', () => {
    started.delete(child);
    killGroup(child, 'SIGKILL');
  });
  return child;
}

/** Ends `child` and the processes it started, by its process group id. */
export async function endProcess(child, { graceMs = 3000 } = {}) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((done) => child.once('exit', done));
  killGroup(child, 'SIGTERM');
  const timer = setTimeout(() => killGroup(child, 'SIGKILL'), graceMs);
  await exited;
  clearTimeout(timer);
}

function killGroup(child, signal) {
  try {
    process.kill(-child.pid, signal);
  } catch {
    // Already gone.
  }
}

/** Resolves with the first line of `stream` that `pattern` matches, as its match. */
function waitForLine(stream, pattern, what, timeoutMs = 30000) {
  return new Promise((resolve, reject) => {
    let buffered = '';
    const timer = setTimeout(() => {
      stream.off('data', onData);
      reject(new Error(`${what} did not start; it printed:\n${buffered}`));
    }, timeoutMs);
    function onData(chunk) {
      buffered += chunk;
      const match = pattern.exec(buffered);
      if (match) {
        clearTimeout(timer);
        stream.off('data', onData);
        resolve(match);
      }
    }
    stream.setEncoding('utf8');
    stream.on('data', onData);
  });
}

/** A local TCP port that nothing listens on. */
export async function closedPort() {
  const server = createServer();
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address();
  await new Promise((done) => server.close(done));
  return port;
}

/**
 * Starts a private session bus whose only service folder is an empty one in
 * `scratch`, so that nothing real is started on demand. Returns its address
 * and the daemon's child process.
 */
export async function startBus(scratch) {
  const services = join(scratch, 'bus-services');
  mkdirSync(services, { recursive: true });
  const config = join(scratch, 'bus.conf');
  writeFileSync(
    config,
    `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=${scratch}</listen>
  <auth>EXTERNAL</auth>
  <servicedir>${services}</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`,
  );
  const args = ['--config-file', config, '--nofork', '--print-address=1'];
  const child = startProcess('dbus-daemon', args);
  const [address] = await waitForLine(child.stdout, /^unix:\S+/m, 'dbus-daemon');
  return { address, child };
}

/** Starts Xvfb on a free display. Returns its name (":N") and the child. */
export async function startDisplay() {
  const args = ['-displayfd', '1', '-screen', '0', '1280x800x24', '-nolisten', 'tcp'];
  const child = startProcess('Xvfb', args);
  const [, number] = await waitForLine(child.stdout, /^(\d+)\n/m, 'Xvfb');
  return { display: `:${number}`, child };
}

// Preferences of every test profile. The remote agent adds its own
// recommended ones (no updates, no telemetry, no first-run pages).
function basePreferences(proxyPort) {
  return {
    'network.proxy.type': 1,
    'network.proxy.http': '127.0.0.1',
    'network.proxy.http_port': proxyPort,
    'network.proxy.ssl': '127.0.0.1',
    'network.proxy.ssl_port': proxyPort,
    'network.proxy.socks': '127.0.0.1',
    'network.proxy.socks_port': proxyPort,
    'network.proxy.share_proxy_settings': true,
    'network.proxy.no_proxies_on': '',
    'network.proxy.allow_hijacking_localhost': true,
    'network.dns.disablePrefetch': true,
    'network.prefetch-next': false,
    'network.predictor.enabled': false,
    'network.captive-portal-service.enabled': false,
    'network.connectivity-service.enabled': false,
    'browser.safebrowsing.malware.enabled': false,
    'browser.safebrowsing.phishing.enabled': false,
    'browser.safebrowsing.downloads.enabled': false,
    'extensions.getAddons.cache.enabled': false,
    'extensions.update.enabled': false,
    'browser.search.update': false,
    'browser.region.network.url': '',
    // Keeps the `http:` rows of the address table as http. The Google hosts
    // are on the preloaded HSTS list, which would turn them into https.
    'dom.security.https_first': false,
    'dom.security.https_only_mode': false,
    'network.stricttransportsecurity.preloadlist': false,
  };
}

/**
 * Starts Firefox ESR on the fresh profile folder `profileDir`, with
 * `preferences` on top of the tests' own, in the environment `env`, headless
 * unless `headless` is false (it then needs DISPLAY in `env`). Returns a
 * connected `Firefox`; the caller closes it.
 */
export async function launchFirefox({ profileDir, preferences = {}, env, headless = true }) {
  mkdirSync(profileDir, { recursive: true });
  const prefs = { ...basePreferences(await closedPort()), ...preferences };
  writeFileSync(
    join(profileDir, 'user.js'),
    Object.entries(prefs)
      .map(([name, value]) => `user_pref(${JSON.stringify(name)}, ${JSON.stringify(value)});\n`)
      .join(''),
  );
  const args = [
    '--no-remote',
    '--remote-debugging-port=0',
    '--remote-allow-system-access',
    '--profile',
    profileDir,
  ];
  if (headless) args.unshift('--headless');
  const child = startProcess('firefox-esr', args, { env });
  child.stdout.resume();
  try {
    const listening = /WebDriver BiDi listening on (ws:\/\/\S+)/;
    const [, url] = await waitForLine(child.stderr, listening, 'Firefox');
    child.stderr.resume();
    const firefox = new Firefox(child, await connect(`${url}/session`));
    await firefox.send('session.new', { capabilities: {} });
    return firefox;
  } catch (error) {
    await endProcess(child);
    throw error;
  }
}

function connect(url) {
  return new Promise((resolve, reject) => {
    const socket = new WebSocket(url);
    socket.onopen = () => resolve(socket);
    socket.onerror = () => reject(new Error(`cannot connect to ${url}`));
  });
}

// Helpers for the functions that run in chrome scope.
const CHROME_HELPERS = `
  // The page action object of the add-on \`id\`, the one its keyboard
  // shortcut triggers.
  function pageActionOf(id) {
    const { ExtensionParent } = ChromeUtils.importESModule(
      'resource://gre/modules/ExtensionParent.sys.mjs');
    const extension = ExtensionParent.GlobalManager.getExtension(id);
    return ExtensionParent.apiManager.global.pageActionFor(extension);
  }
`;

/** One Firefox process and its BiDi session. */
export class Firefox {
  constructor(child, socket) {
    this.child = child;
    this.socket = socket;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = new Map();
    socket.onmessage = ({ data }) => this.receive(JSON.parse(data));
    socket.onclose = () => {
      const closed = new Error('the BiDi connection closed');
      for (const { reject } of this.pending.values()) reject(closed);
      this.pending.clear();
    };
  }

  /** Sends a BiDi command; resolves with its result, rejects with its error. */
  send(method, params = {}) {
    const id = this.nextId++;
    this.socket.send(JSON.stringify({ id, method, params }));
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject, method }));
  }

  /** Calls `handler(params)` for every BiDi event named `method`. */
  on(method, handler) {
    if (!this.listeners.has(method)) this.listeners.set(method, []);
    this.listeners.get(method).push(handler);
  }

  receive(message) {
    if (message.id !== undefined) {
      const call = this.pending.get(message.id);
      if (!call) return;
      this.pending.delete(message.id);
      if (message.type === 'error') {
        call.reject(new Error(`${call.method}: ${message.error}: ${message.message}`));
      } else {
        call.resolve(message.result);
      }
    } else if (message.type === 'event') {
      for (const handler of this.listeners.get(message.method) ?? []) handler(message.params);
    }
  }

  /**
   * Runs `fn(...args)` in the browser window itself (chrome scope), where
   * Firefox's own modules are at hand. `fn` may be async; its result travels
   * back through JSON.
   */
  async inChrome(fn, ...args) {
    if (!this.chromeContext) {
      const { contexts } = await this.send('browsingContext.getTree', { 'moz:scope': 'chrome' });
      const window = contexts.find((c) => c.url === 'chrome://browser/content/browser.xhtml');
      if (!window) throw new Error('no browser window in chrome scope');
      this.chromeContext = window.context;
    }
    const { result, exceptionDetails } = await this.send('script.callFunction', {
      functionDeclaration: `async (...args) => {
        ${CHROME_HELPERS}
        return JSON.stringify(await (${fn})(...args.map((a) => JSON.parse(a))));
      }`,
      arguments: args.map((value) => ({ type: 'string', value: JSON.stringify(value) })),
      target: { context: this.chromeContext },
      awaitPromise: true,
    }).catch((error) => ({ exceptionDetails: { text: error.message } }));
    if (exceptionDetails) throw new Error(`in chrome scope: ${exceptionDetails.text}`);
    return result.value === undefined ? undefined : JSON.parse(result.value);
  }

  /** Asks Firefox to quit, and ends its processes if it does not. */
  async close() {
    await Promise.race([
      this.send('browser.close').catch(() => {}),
      new Promise((done) => setTimeout(done, 3000)),
    ]);
    this.socket.close();
    await endProcess(this.child);
  }
}

// The stub page that answers every http and https request.
const STUB_PAGE = '<!doctype html><title>Drive</title>';

/**
 * Starts Firefox as `launchFirefox` does, installs the packed button
 * `xpiPath` as a temporary add-on (or, with `permanent`, for good, which
 * an unsigned add-on needs `xpinstall.signatures.required` off for), and
 * answers every page request with the stub page, or with the HTML that
 * `pages` maps its address to. Without `xpiPath`, the profile holds the
 * button `installedId` already. Returns a `FirefoxButton` on the one tab;
 * the caller closes it.
 */
export async function launchWithButton({
  xpiPath,
  permanent = false,
  installedId,
  pages = {},
  ...options
}) {
  const firefox = await launchFirefox(options);
  try {
    const extension = xpiPath
      ? (
          await firefox.send('webExtension.install', {
            extensionData: { type: 'archivePath', path: xpiPath },
            ...(permanent ? { 'moz:permanent': true } : {}),
          })
        ).extension
      : installedId;
    const button = new FirefoxButton(firefox, extension, pages);
    await button.start();
    return button;
  } catch (error) {
    await firefox.close();
    throw error;
  }
}

/** One Firefox, one tab, and the page action of the button. */
class FirefoxButton {
  constructor(firefox, extensionId, pages) {
    this.firefox = firefox;
    this.extensionId = extensionId;
    this.pages = pages;
    // Every `tessaline:` navigation of the tab, in order.
    this.links = [];
  }

  async start() {
    const { firefox } = this;
    firefox.on('browsingContext.navigationStarted', ({ context, url }) => {
      if (url.startsWith('tessaline:') && context === this.context) this.links.push(url);
    });
    firefox.on('network.beforeRequestSent', ({ isBlocked, request }) => {
      if (!isBlocked) return;
      const answer = /^https?:/.test(request.url)
        ? firefox.send('network.provideResponse', {
            request: request.request,
            statusCode: 200,
            reasonPhrase: 'OK',
            headers: [{ name: 'Content-Type', value: { type: 'string', value: 'text/html' } }],
            body: { type: 'string', value: this.pages[request.url] ?? STUB_PAGE },
          })
        : firefox.send('network.failRequest', { request: request.request });
      // A request whose tab has gone is no longer there to answer.
      answer.catch(() => {});
    });
    await firefox.send('session.subscribe', {
      events: ['browsingContext.navigationStarted', 'network.beforeRequestSent'],
    });
    await firefox.send('network.addIntercept', { phases: ['beforeRequestSent'] });
    const { contexts } = await firefox.send('browsingContext.getTree', {});
    if (contexts.length !== 1) throw new Error(`expected one tab, found ${contexts.length}`);
    this.context = contexts[0].context;
  }

  /** Loads `address` in the tab, answered by the stub page. */
  async open(address) {
    await this.firefox.send('browsingContext.navigate', {
      context: this.context,
      url: address,
      wait: 'complete',
    });
  }

  /** The address the tab shows. */
  async url() {
    const { contexts } = await this.firefox.send('browsingContext.getTree', { root: this.context });
    return contexts[0].url;
  }

  /** Whether the page action shows on the current tab. */
  async shown() {
    return this.firefox.inChrome(
      (id) => pageActionOf(id).action.isShownForTab(window.gBrowser.selectedTab),
      this.extensionId,
    );
  }

  /**
   * Presses the page action on the tab as its keyboard shortcut does: a
   * hidden page action ignores it. Returns the `tessaline:` links the tab was
   * sent to within `waitMs` (a link ends the wait at once).
   */
  async press({ waitMs = 400 } = {}) {
    const before = this.links.length;
    await this.firefox.inChrome((id) => pageActionOf(id).triggerAction(window), this.extensionId);
    return this.linksSince(before, waitMs);
  }

  /** The links sent since there were `before`, waiting up to `waitMs` for one. */
  async linksSince(before, waitMs) {
    for (let waited = 0; waited < waitMs && this.links.length === before; waited += 20) {
      await new Promise((done) => setTimeout(done, 20));
    }
    return this.links.slice(before);
  }

  async close() {
    await this.firefox.close();
  }
}

// A stand-in for the extension API of a browser, enough to run
// background.js under node: it records every call the button makes and lets
// a test fire the browser's events. Only the namespaces passed in exist, so
// that the button's choice of branch follows the features offered, as in a
// real browser.

/** An event whose listeners a test can fire; `fire` resolves with their results. */
function event() {
  const listeners = [];
  return {
    addListener: (listener) => listeners.push(listener),
    listeners,
    fire: (...args) => Promise.all(listeners.map((listener) => listener(...args))),
  };
}

/**
 * Returns `{ api, calls }`: `api` stands for `chrome` (and `browser`) in a
 * browser that offers `features` ('action', 'pageAction', 'declarativeContent',
 * 'nativeMessaging', and the context-menu API as 'contextMenus' or 'menus');
 * `calls` lists each call as [name, ...arguments].
 * `tabs` are the tabs that `tabs.query` finds; `nativeReply` is what
 * `runtime.sendNativeMessage` does: a function of the message that returns
 * the reply or throws.
 */
export function makeBrowser({ features, tabs = [], nativeReply = () => ({ opened: true }) }) {
  const calls = [];
  const record =
    (name, result) =>
    async (...args) => {
      calls.push([name, ...args]);
      return result?.(...args);
    };
  const api = {
    runtime: { onInstalled: event(), onStartup: event(), getURL: (path) => `stand-in:/${path}` },
    tabs: {
      onUpdated: event(),
      query: record('tabs.query', () => tabs),
      update: record('tabs.update'),
    },
  };
  if (features.includes('action')) {
    api.action = {
      onClicked: event(),
      enable: record('action.enable'),
      disable: record('action.disable'),
      setIcon: record('action.setIcon'),
      setBadgeText: record('action.setBadgeText'),
    };
  }
  if (features.includes('pageAction')) {
    api.pageAction = { onClicked: event(), hide: record('pageAction.hide') };
  }
  if (features.includes('declarativeContent')) {
    const rules = { removeRules: record('rules.remove'), addRules: record('rules.add') };
    api.declarativeContent = {
      onPageChanged: rules,
      PageStateMatcher: class {},
      ShowAction: class {},
      SetIcon: class {},
    };
  }
  if (features.includes('nativeMessaging')) {
    api.runtime.sendNativeMessage = async (application, message) => {
      calls.push(['runtime.sendNativeMessage', application, message]);
      return nativeReply(message);
    };
  }
  for (const name of ['contextMenus', 'menus']) {
    if (features.includes(name)) api[name] = menuApi(name, api.runtime, calls);
  }
  return { api, calls };
}

// The context-menu API as the browsers have it: the browser process keeps
// the items (`items`, by id) and answers each call a little later; `create`
// reports a duplicate id through runtime.lastError, set only while its
// callback runs.
function menuApi(name, runtime, calls) {
  const items = new Map();
  const later = () => new Promise((done) => setTimeout(done, 0));
  return {
    items,
    onClicked: event(),
    removeAll: async () => {
      calls.push([`${name}.removeAll`]);
      await later();
      items.clear();
    },
    create: (properties, callback) => {
      calls.push([`${name}.create`, properties]);
      later().then(() => {
        const duplicate = items.has(properties.id);
        if (!duplicate) items.set(properties.id, properties);
        runtime.lastError = duplicate
          ? { message: `Cannot create item with duplicate id ${properties.id}` }
          : undefined;
        try {
          callback?.();
        } finally {
          delete runtime.lastError;
        }
      });
      return properties.id;
    },
  };
}

let loads = 0;

/**
 * Runs a fresh copy of background.js against `api` and resolves with its
 * exports once the button has set itself up.
 */
export async function loadButton(api) {
  globalThis.chrome = api;
  globalThis.browser = api;
  loads += 1;
  const module = await import(`../background.js?load=${loads}`);
  await module.buttonReady;
  return module;
}

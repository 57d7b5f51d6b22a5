// The Safari form of the button under node, against a stand-in for Safari's
// extension API: the branch that each browser's features choose, the
// button's state on every address of the table, what a press sends to the
// app extension, and the Safari manifest.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import { ALL_CASES, ITEM_CASES } from './address-cases.js';
import { loadButton, makeBrowser } from './safari-stand-in.js';
import { linkForItem } from '../address.js';
import { itemHosts, safariManifest } from '../tools/safari-manifest.js';

const SAFARI = ['action', 'nativeMessaging', 'contextMenus'];
const [ITEM_ADDRESS, ITEM] = ITEM_CASES[0];
const OTHER_ADDRESS = 'https://drive.google.com/drive/recent';
const CHROMIUM_MANIFEST = JSON.parse(
  readFileSync(new URL('../manifest.json', import.meta.url), 'utf8'),
);

const only = (calls, ...names) => calls.filter(([name]) => names.includes(name));

// What the button last set for `tabId`: whether it is enabled, and its icon.
function stateOf(calls, tabId) {
  const last = (name) =>
    calls.findLast(([n, arg]) => n === name && (arg === tabId || arg?.tabId === tabId));
  const switched = calls.findLast(
    ([name, arg]) => (name === 'action.enable' || name === 'action.disable') && arg === tabId,
  );
  return {
    enabled: switched === undefined ? undefined : switched[0] === 'action.enable',
    icon: last('action.setIcon')?.[1].path[16],
  };
}

// The badge that the button last set for `tabId`.
const badgeOf = (calls, tabId) =>
  calls.findLast(([name, arg]) => name === 'action.setBadgeText' && arg.tabId === tabId)?.[1].text;

describe('the branch each browser gets', () => {
  const branches = [
    {
      name: 'Chromium',
      features: ['action', 'declarativeContent', 'contextMenus'],
      clicked: 'action',
      watchesTabs: false,
    },
    {
      name: 'Firefox',
      features: ['pageAction', 'menus'],
      clicked: 'pageAction',
      watchesTabs: false,
    },
    { name: 'Safari', features: SAFARI, clicked: 'action', watchesTabs: true },
  ];
  for (const { name, features, clicked, watchesTabs } of branches) {
    test(`${name} (${features.join(', ')})`, async () => {
      const { api, calls } = makeBrowser({ features });
      await loadButton(api);
      assert.equal(api[clicked].onClicked.listeners.length, 1);
      assert.equal(api.tabs.onUpdated.listeners.length, watchesTabs ? 1 : 0);
      // The context menu is written at install in every browser, the page
      // rules in Chromium alone.
      assert.equal(api.runtime.onInstalled.listeners.length, name === 'Chromium' ? 2 : 1);
      assert.deepEqual(only(calls, 'tabs.query').length, watchesTabs ? 1 : 0);
    });
  }
});

describe('Safari: the button on each address of the table', () => {
  for (const [address, item, { page = true } = {}] of ALL_CASES) {
    if (!page) continue;
    test(`${address} ${item ? 'enabled, coloured' : 'disabled, grey'}`, async () => {
      const { api, calls } = makeBrowser({ features: SAFARI });
      await loadButton(api);
      await api.tabs.onUpdated.fire(7, { url: address }, { id: 7, url: address });
      assert.deepEqual(stateOf(calls, 7), {
        enabled: item !== null,
        icon: item ? 'icons/on-16.png' : 'icons/off-16.png',
      });
    });
  }

  test('an address that Safari keeps hidden leaves the button pressable, in grey', async () => {
    const { api, calls } = makeBrowser({ features: SAFARI });
    await loadButton(api);
    await api.tabs.onUpdated.fire(3, { status: 'loading' }, { id: 3 });
    assert.deepEqual(stateOf(calls, 3), { enabled: true, icon: 'icons/off-16.png' });
  });

  test('a change that is not a new page leaves the state alone', async () => {
    const { api, calls } = makeBrowser({ features: SAFARI });
    await loadButton(api);
    await api.tabs.onUpdated.fire(3, { title: 'Drive' }, { id: 3, url: ITEM_ADDRESS });
    assert.deepEqual(only(calls, 'action.enable', 'action.disable', 'action.setIcon'), []);
  });

  test('the tabs open before the background page started get their state', async () => {
    const tabs = [{ id: 1, url: ITEM_ADDRESS }, { id: 2, url: OTHER_ADDRESS }, { id: 3 }];
    const { api, calls } = makeBrowser({ features: SAFARI, tabs });
    await loadButton(api);
    assert.deepEqual(
      tabs.map((tab) => stateOf(calls, tab.id)),
      [
        { enabled: true, icon: 'icons/on-16.png' },
        { enabled: false, icon: 'icons/off-16.png' },
        { enabled: true, icon: 'icons/off-16.png' },
      ],
    );
  });
});

describe('Safari: a press', () => {
  test('on an item page sends its link to the app extension, and nothing else', async () => {
    const { api, calls } = makeBrowser({ features: SAFARI });
    const { NATIVE_APPLICATION } = await loadButton(api);
    await api.action.onClicked.fire({ id: 5, url: ITEM_ADDRESS });
    assert.deepEqual(only(calls, 'runtime.sendNativeMessage', 'tabs.update'), [
      ['runtime.sendNativeMessage', NATIVE_APPLICATION, { open: linkForItem(ITEM) }],
    ]);
    assert.equal(NATIVE_APPLICATION, 'app.quillane.Quillane');
  });

  test('the link is the one the other browsers open', async () => {
    const { api, calls } = makeBrowser({ features: SAFARI });
    await loadButton(api);
    for (const [address, item] of ITEM_CASES) {
      await api.action.onClicked.fire({ id: 5, url: address });
      const [, , message] = calls.findLast(([name]) => name === 'runtime.sendNativeMessage');
      assert.deepEqual(message, { open: `tessaline://open?id=${encodeURIComponent(item)}` });
    }
  });

  test('on a page that names no item sends nothing, marks the button and leaves it pressable', async () => {
    const { api, calls } = makeBrowser({ features: SAFARI });
    await loadButton(api);
    await api.tabs.onUpdated.fire(5, { status: 'loading' }, { id: 5 });
    await api.action.onClicked.fire({ id: 5, url: OTHER_ADDRESS });
    await api.action.onClicked.fire({ id: 6 });
    assert.deepEqual(only(calls, 'runtime.sendNativeMessage', 'tabs.update'), []);
    assert.equal(badgeOf(calls, 5), '?');
    assert.equal(badgeOf(calls, 6), '?');
    assert.equal(stateOf(calls, 5).enabled, true);
    // The tab's next page, or a press that finds an item, takes the mark away.
    await api.tabs.onUpdated.fire(5, { status: 'loading' }, { id: 5 });
    await api.action.onClicked.fire({ id: 6, url: ITEM_ADDRESS });
    assert.equal(badgeOf(calls, 5), '');
    assert.equal(badgeOf(calls, 6), '');
  });

  const unanswered = [
    [
      'no app extension answers',
      () => {
        throw new Error('no native handler');
      },
    ],
    ['the app extension could not open it', () => ({ opened: false, error: 'launch failed' })],
    ["the reply is not the app extension's", () => undefined],
  ];
  for (const [name, nativeReply] of unanswered) {
    test(`when ${name}, the link opens in the tab as in the other browsers`, async () => {
      const { api, calls } = makeBrowser({ features: SAFARI, nativeReply });
      await loadButton(api);
      await api.action.onClicked.fire({ id: 5, url: ITEM_ADDRESS });
      assert.deepEqual(only(calls, 'tabs.update'), [
        ['tabs.update', 5, { url: linkForItem(ITEM) }],
      ]);
    });
  }
});

describe('the Safari manifest', () => {
  const safari = safariManifest(CHROMIUM_MANIFEST);

  test("keeps the Chromium manifest's texts, icons, button and shortcut", () => {
    for (const key of [
      'manifest_version',
      'name',
      'version',
      'description',
      'icons',
      'action',
      'commands',
    ]) {
      assert.deepEqual(safari[key], CHROMIUM_MANIFEST[key], key);
    }
    assert.deepEqual(safari.background, {
      scripts: ['background.js'],
      type: 'module',
      persistent: false,
    });
  });

  test("asks for the press, the menu, the app extension and the item pages' hosts, nothing more", () => {
    assert.deepEqual(safari.permissions, ['activeTab', 'contextMenus', 'nativeMessaging']);
    assert.deepEqual(safari.host_permissions, [
      'https://docs.google.com/*',
      'https://drive.google.com/*',
    ]);
    assert.deepEqual(itemHosts(), safari.host_permissions);
    for (const key of ['key', 'page_action', 'declarativeContent'])
      assert.equal(key in safari, false);
  });

  test('every item address of the table is on a host the button may read', () => {
    for (const [address] of ITEM_CASES) {
      const host = `https://${new URL(address).host}/*`;
      assert.ok(safari.host_permissions.includes(host), address);
    }
  });
});

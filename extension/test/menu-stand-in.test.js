// The context-menu entry under node, in each browser's branch of
// background.js against the stand-in browser: the items written at install
// and at each start, never twice under one id, and what a choice of the
// entry hands on, with the click data the browsers send.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { ITEM_CASES, PATTERN_NEAR_MISSES } from './address-cases.js';
import { MAIL_ADDRESS, MAIL_LINKS } from './mail-page.js';
import { loadButton, makeBrowser } from './safari-stand-in.js';
import { itemMatchPatterns, linkForItem } from '../address.js';

const BRANCHES = [
  {
    name: 'Chromium',
    features: ['action', 'declarativeContent', 'contextMenus'],
    menus: 'contextMenus',
  },
  { name: 'Firefox', features: ['pageAction', 'menus'], menus: 'menus' },
  {
    name: 'Safari',
    features: ['action', 'nativeMessaging', 'contextMenus'],
    menus: 'contextMenus',
  },
];
const [CHROMIUM, , SAFARI] = BRANCHES;
const TAB = { id: 4, url: MAIL_ADDRESS };

// How each branch hands a link on, as the calls it makes.
const handOffCalls = (branch, link, tabId = TAB.id) =>
  branch === SAFARI
    ? [['runtime.sendNativeMessage', 'app.quillane.Quillane', { open: link }]]
    : [['tabs.update', tabId, { url: link }]];
const handOffs = (calls) =>
  calls.filter(([name]) => name === 'tabs.update' || name === 'runtime.sendNativeMessage');

// Under node, the Chromium branch's own work at install (its page rules,
// which decode the icons with canvas APIs that node lacks) cannot run, so
// its items are written here by a start; the real Chromium writes them at
// install (menu.test.js).
const install = (branch, api) =>
  branch === CHROMIUM
    ? api.runtime.onStartup.fire()
    : api.runtime.onInstalled.fire({ reason: 'install' });
const update = (branch, api) =>
  branch === CHROMIUM
    ? api.runtime.onStartup.fire()
    : api.runtime.onInstalled.fire({ reason: 'update' });

async function withButton(branch, options = {}) {
  const { api, calls } = makeBrowser({ features: branch.features, ...options });
  const module = await loadButton(api);
  return { api, calls, menus: api[branch.menus], module };
}

for (const branch of BRANCHES) {
  describe(`${branch.name}: the entry's items`, () => {
    test('are written at install: a link entry on item links anywhere, a page entry on item pages', async () => {
      const { api, menus, module } = await withButton(branch);
      assert.equal(menus.items.size, 0, 'nothing before the browser says it installed');
      await install(branch, api);
      const patterns = itemMatchPatterns();
      assert.deepEqual(Object.fromEntries(menus.items), {
        [module.MENU_ENTRIES.link]: {
          id: module.MENU_ENTRIES.link,
          title: 'Afficher dans Quillane',
          contexts: ['link'],
          targetUrlPatterns: patterns,
        },
        [module.MENU_ENTRIES.page]: {
          id: module.MENU_ENTRIES.page,
          title: 'Afficher dans Quillane',
          contexts: ['page'],
          documentUrlPatterns: patterns,
        },
      });
    });

    test('install, update and start, in any overlap, leave each item once and fail nowhere', async () => {
      const { api, menus } = await withButton(branch);
      await install(branch, api);
      // A start that comes while an update is still being written.
      await Promise.all([
        update(branch, api),
        api.runtime.onStartup.fire(),
        api.runtime.onStartup.fire(),
      ]);
      assert.equal(menus.items.size, 2);
    });
  });

  describe(`${branch.name}: a choice of the entry`, () => {
    test('on each item link of the mail page hands on that link\'s item, in the tab of the menu', async () => {
      const { calls, menus, module } = await withButton(branch);
      const expected = [];
      for (const { address, item } of MAIL_LINKS) {
        const info = {
          menuItemId: module.MENU_ENTRIES.link,
          linkUrl: address,
          pageUrl: MAIL_ADDRESS,
        };
        await menus.onClicked.fire(info, TAB);
        if (item !== null) expected.push(...handOffCalls(branch, linkForItem(item)));
      }
      assert.ok(expected.length > 0);
      assert.deepEqual(handOffs(calls), expected);
    });

    test('on an item page hands on the page\'s item, or the frame\'s where the click was in one', async () => {
      const { calls, menus, module } = await withButton(branch);
      const [pageAddress, pageItem] = ITEM_CASES[0];
      const [frameAddress, frameItem] = ITEM_CASES.at(-1);
      const page = module.MENU_ENTRIES.page;
      await menus.onClicked.fire({ menuItemId: page, pageUrl: pageAddress }, TAB);
      const inFrame = { menuItemId: page, pageUrl: MAIL_ADDRESS, frameUrl: frameAddress };
      await menus.onClicked.fire(inFrame, TAB);
      assert.deepEqual(handOffs(calls), [
        ...handOffCalls(branch, linkForItem(pageItem)),
        ...handOffCalls(branch, linkForItem(frameItem)),
      ]);
    });

    test('does nothing on a near miss, on a page link of another kind, or outside a tab', async () => {
      const { calls, menus, module } = await withButton(branch);
      const { link, page } = module.MENU_ENTRIES;
      const [itemAddress] = ITEM_CASES[0];
      for (const nearMiss of PATTERN_NEAR_MISSES.keys()) {
        const onLink = { menuItemId: link, linkUrl: nearMiss, pageUrl: MAIL_ADDRESS };
        await menus.onClicked.fire(onLink, TAB);
        await menus.onClicked.fire({ menuItemId: page, pageUrl: nearMiss }, TAB);
      }
      // The link entry reads the link, never the page around it.
      const otherLink = { menuItemId: link, linkUrl: MAIL_ADDRESS, pageUrl: itemAddress };
      await menus.onClicked.fire(otherLink, TAB);
      // A browser's own panel, or a tab the menu API cannot name.
      await menus.onClicked.fire({ menuItemId: link, linkUrl: itemAddress });
      await menus.onClicked.fire({ menuItemId: link, linkUrl: itemAddress }, { id: -1 });
      assert.deepEqual(handOffs(calls), []);
    });
  });
}

test('Safari: when no app extension answers, a choice opens the link in the tab of the menu', async () => {
  const nativeReply = () => {
    throw new Error('no native handler');
  };
  const { calls, menus, module } = await withButton(SAFARI, { nativeReply });
  const { address, item } = MAIL_LINKS[0];
  await menus.onClicked.fire({ menuItemId: module.MENU_ENTRIES.link, linkUrl: address }, TAB);
  assert.deepEqual(handOffs(calls), [
    ...handOffCalls(SAFARI, linkForItem(item)),
    ['tabs.update', TAB.id, { url: linkForItem(item) }],
  ]);
});

// The button: live and coloured on a Drive page that names an item, inert or
// absent elsewhere. A press hands the item to Quillane as a
// `tessaline://open?id=…` link.
//
// Chromium has a toolbar action that page rules (declarativeContent) enable
// tab by tab. Firefox has no page rules; its address-bar page action is shown
// by the manifest's match patterns instead. Safari has neither: its toolbar
// action is enabled tab by tab from the addresses it lets the button read.
// The mechanism is chosen by which API the browser offers (each browser's
// manifest declares only its own kind of button); the press reads the
// address in the same way in all three.
//
// Chromium and Firefox open the link in the same tab. Safari hands it to the
// app extension inside Quillane.app, which opens it with Quillane.
//
// Every browser also gets the context-menu entry « Afficher dans Quillane »
// on links to Drive items in any page, and on the Drive or editor page
// itself; choosing it hands the item on as a press of the button does.
import { ITEM_PAGES, itemIdFromAddress, itemMatchPatterns, linkForItem } from './address.js';

// The icons of Safari's button, set tab by tab.
export const SAFARI_ICONS = {
  item: { 16: 'icons/on-16.png', 32: 'icons/on-32.png' },
  other: { 16: 'icons/off-16.png', 32: 'icons/off-32.png' },
};

// The application that Safari's native messages go to. Safari delivers them
// to the app extension of the application that contains this extension,
// whatever this says; the other browsers never call it.
export const NATIVE_APPLICATION = 'app.quillane.Quillane';

const button = chrome.declarativeContent
  ? toolbarButton()
  : chrome.pageAction
    ? pageActionButton()
    : safariButton();

// The toolbar action of Chromium, with its page rules.
function toolbarButton() {
  // The coloured icon, at the sizes the toolbar draws.
  const ITEM_ICON = { 16: 'icons/on-16.png', 32: 'icons/on-32.png' };
  // Badge shown when a press finds no item in the page address.
  const NO_ITEM_BADGE = '?';

  // Page rules live in the profile and outlast the service worker, so they
  // are written once per install or update. The action is disabled at
  // install and again at every browser start: only the rules enable it, tab
  // by tab.
  chrome.runtime.onInstalled.addListener(() => {
    chrome.action.disable();
    installPageRules();
  });
  chrome.runtime.onStartup.addListener(() => {
    chrome.action.disable();
  });
  chrome.action.onClicked.addListener(openInQuillane);

  async function installPageRules() {
    // An enabled action can look the same as a disabled one, so the rule
    // also sets the coloured icon. `SetIcon` takes pixels only, not paths.
    const imageData = {};
    for (const [size, path] of Object.entries(ITEM_ICON)) {
      imageData[size] = await decodeIcon(path, Number(size));
    }
    const conditions = ITEM_PAGES.map(
      (page) =>
        new chrome.declarativeContent.PageStateMatcher({
          pageUrl: { urlMatches: page.pattern },
        }),
    );
    await chrome.declarativeContent.onPageChanged.removeRules();
    await chrome.declarativeContent.onPageChanged.addRules([
      {
        conditions,
        actions: [
          new chrome.declarativeContent.ShowAction(),
          new chrome.declarativeContent.SetIcon({ imageData }),
        ],
      },
    ]);
  }

  async function decodeIcon(path, size) {
    const response = await fetch(chrome.runtime.getURL(path));
    const bitmap = await createImageBitmap(await response.blob());
    const context = new OffscreenCanvas(size, size).getContext('2d');
    context.drawImage(bitmap, 0, 0, size, size);
    return context.getImageData(0, 0, size, size);
  }

  return {
    // The rules match exactly the addresses that name an item, so this only
    // happens if they and the address module ever disagree.
    noItem: (tabId) => chrome.action.setBadgeText({ tabId, text: NO_ITEM_BADGE }),
    item: (tabId) => chrome.action.setBadgeText({ tabId, text: '' }),
    handOff: openInTab,
  };
}

// The page action of Firefox. Its match patterns cannot count characters, so
// a few addresses that name no item still show it (a folder id one character
// short, say); a press there hides it for the tab until its next page.
function pageActionButton() {
  chrome.pageAction.onClicked.addListener(openInQuillane);
  return {
    noItem: (tabId) => chrome.pageAction.hide(tabId),
    item: async () => {},
    handOff: openInTab,
  };
}

// The toolbar action of Safari. Safari shows the button an address only on
// the sites that its manifest names and the user has let it see (the Drive
// and Docs hosts of ITEM_PAGES); there the button is enabled and coloured
// exactly on the addresses that name an item, and disabled elsewhere. Where
// the address is hidden (any other site, or a Drive page before the user has
// allowed the site), the button stays pressable in grey: a press grants
// `activeTab`, which shows the address. A press that finds no item marks the
// button with a badge and leaves it pressable: Safari tells nothing of an
// in-page move to another address that it hides, so a button disabled there
// could stay disabled on the item page that follows.
function safariButton() {
  const action = chrome.action;
  // Badge shown when a press finds no item in the page address.
  const NO_ITEM_BADGE = '?';

  async function showState(tabId, address) {
    await action.setBadgeText({ tabId, text: '' });
    if (address === undefined) {
      await action.setIcon({ tabId, path: SAFARI_ICONS.other });
      await action.enable(tabId);
    } else if (itemIdFromAddress(address) !== null) {
      await action.setIcon({ tabId, path: SAFARI_ICONS.item });
      await action.enable(tabId);
    } else {
      await action.setIcon({ tabId, path: SAFARI_ICONS.other });
      await action.disable(tabId);
    }
  }

  // An address that the button may not read comes as no `url` at all.
  chrome.tabs.onUpdated.addListener((tabId, change, tab) => {
    if ('url' in change || change.status === 'loading') {
      return showState(tabId, tab.url);
    }
    return undefined;
  });
  // The background page starts after the tabs that are open already.
  const ready = chrome.tabs
    .query({})
    .then((tabs) => Promise.all(tabs.map((tab) => showState(tab.id, tab.url))));
  action.onClicked.addListener(openInQuillane);

  return {
    ready,
    noItem: (tabId) => action.setBadgeText({ tabId, text: NO_ITEM_BADGE }),
    item: (tabId) => action.setBadgeText({ tabId, text: '' }),
    // The app extension answers `{ opened: true }` once Quillane has the
    // link. Without that answer (the extension loaded on its own, with no
    // app around it, or the app unable to open it), the link goes the other
    // browsers' way, which Safari asks about before it opens Quillane.
    handOff: async (tab, link) => {
      let reply;
      try {
        reply = await chrome.runtime.sendNativeMessage(NATIVE_APPLICATION, { open: link });
      } catch {
        reply = undefined;
      }
      if (reply?.opened !== true) await openInTab(tab, link);
    },
  };
}

// Opening the link in the same tab is what makes the browser's prompt offer
// "always allow" for this extension's origin, and it keeps the Drive page in
// place, since an external link never commits.
function openInTab(tab, link) {
  return chrome.tabs.update(tab.id, { url: link });
}

/** Resolves once the button has set itself up (only Safari's has work to wait for). */
export const buttonReady = button.ready ?? Promise.resolve();

// The context-menu entry. Two items, so that each is matched against the
// right address: the link entry against the link's (`targetUrlPatterns`),
// in any page; the page entry against the page's (`documentUrlPatterns`),
// when the click is on the page and not on a link in it. Both take the match
// patterns of the address table, the very ones the page rules come from, and
// nothing gives the button access to the pages they appear on.
export const MENU_TITLE = 'Afficher dans Quillane';
export const MENU_ENTRIES = Object.freeze({ link: 'quillane-link', page: 'quillane-page' });

// Chromium and Safari name the API `contextMenus`, Firefox `menus` (each
// manifest asks for its own browser's name).
const menus = chrome.menus ?? chrome.contextMenus;

// The browsers keep the items of an extension across the ends of its
// background (Chromium's service worker, Firefox's event page), and
// Chromium across browser starts too. Firefox's documentation says the same
// of an event page's items, but its tests here find them gone after a
// restart when they are written at install alone: the items are written at
// install or update, and again at each browser start.
// Each writing removes the items first, so that an id is never created twice
// where the browser kept them, and the writings run one after the other.
let menuWritten = Promise.resolve();
function writeMenu() {
  menuWritten = menuWritten.then(replaceMenuItems, replaceMenuItems);
  return menuWritten;
}
chrome.runtime.onInstalled.addListener(writeMenu);
chrome.runtime.onStartup.addListener(writeMenu);

async function replaceMenuItems() {
  await menus.removeAll();
  const patterns = itemMatchPatterns();
  await createMenuItem({
    id: MENU_ENTRIES.link,
    title: MENU_TITLE,
    contexts: ['link'],
    targetUrlPatterns: patterns,
  });
  await createMenuItem({
    id: MENU_ENTRIES.page,
    title: MENU_TITLE,
    contexts: ['page'],
    documentUrlPatterns: patterns,
  });
}

// `create` reports its failure through runtime.lastError, in its callback.
function createMenuItem(properties) {
  return new Promise((resolve, reject) => {
    menus.create(properties, () => {
      const error = chrome.runtime.lastError;
      if (error) reject(new Error(`menu item ${properties.id}: ${error.message}`));
      else resolve();
    });
  });
}

// The patterns cannot count characters, so the entry also appears on a few
// addresses that name no item; there a choice does nothing, as the Firefox
// button does on such an address. The page entry is matched against the
// document that was clicked, which is the frame's where there is one.
menus.onClicked.addListener(async (info, tab) => {
  const address =
    info.menuItemId === MENU_ENTRIES.link ? info.linkUrl : (info.frameUrl ?? info.pageUrl);
  const itemId = itemIdFromAddress(address ?? '');
  // A menu outside any tab (a browser's own panels) has no tab to navigate.
  if (itemId === null || !(tab?.id >= 0)) return;
  await button.handOff(tab, linkForItem(itemId));
});

// The tab's address is readable here because the press grants `activeTab`.
async function openInQuillane(tab) {
  const itemId = itemIdFromAddress(tab.url ?? '');
  if (itemId === null) {
    await button.noItem(tab.id);
    return;
  }
  await button.item(tab.id);
  await button.handOff(tab, linkForItem(itemId));
}

// The button: live and coloured on a Drive page that names an item, inert or
// absent elsewhere. A press hands the item to Quillane through a `tessaline:`
// link opened in the same tab.
//
// Chromium has a toolbar action that page rules (declarativeContent) enable
// tab by tab. Firefox has no page rules; its address-bar page action is shown
// by the manifest's match patterns instead. The mechanism is chosen by which
// API the browser offers; the press is the same in both.
import { ITEM_PAGES, itemIdFromAddress, linkForItem } from './address.js';

const button = chrome.declarativeContent ? toolbarButton() : pageActionButton();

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
  };
}

// Opening the link in the same tab is what makes the browser's prompt offer
// "always allow" for this extension's origin, and it keeps the Drive page in
// place, since an external link never commits. The tab's address is readable
// here because the press grants `activeTab`.
async function openInQuillane(tab) {
  const itemId = itemIdFromAddress(tab.url ?? '');
  if (itemId === null) {
    await button.noItem(tab.id);
    return;
  }
  await button.item(tab.id);
  await chrome.tabs.update(tab.id, { url: linkForItem(itemId) });
}

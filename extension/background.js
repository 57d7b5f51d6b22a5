// The toolbar button: live and coloured on a Drive page that names an item,
// grey and inert elsewhere. A click hands the item to Quillane through a
// `tessaline:` link opened in the same tab.
import { ITEM_PAGES, itemIdFromAddress, linkForItem } from './address.js';

// The coloured icon, at the sizes the toolbar draws.
const ITEM_ICON = { 16: 'icons/on-16.png', 32: 'icons/on-32.png' };

// Badge shown when a click finds no item in the page address.
const NO_ITEM_BADGE = '?';

// Page rules live in the profile and outlast the service worker, so they are
// written once per install or update. The action is disabled at install and
// again at every browser start: only the rules enable it, tab by tab.
chrome.runtime.onInstalled.addListener(() => {
  chrome.action.disable();
  installPageRules();
});
chrome.runtime.onStartup.addListener(() => {
  chrome.action.disable();
});
chrome.action.onClicked.addListener(openInQuillane);

async function installPageRules() {
  // An enabled action can look the same as a disabled one, so the rule also
  // sets the coloured icon. `SetIcon` takes pixels only, not file paths.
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

// Opening the link in the same tab is what makes the browser's prompt offer
// "always allow" for this extension's origin, and it keeps the Drive page in
// place, since an external link never commits. The tab's address is readable
// here because the click grants `activeTab`.
async function openInQuillane(tab) {
  const itemId = itemIdFromAddress(tab.url ?? '');
  if (itemId === null) {
    await chrome.action.setBadgeText({ tabId: tab.id, text: NO_ITEM_BADGE });
    return;
  }
  await chrome.action.setBadgeText({ tabId: tab.id, text: '' });
  await chrome.tabs.update(tab.id, { url: linkForItem(itemId) });
}

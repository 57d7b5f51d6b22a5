// Which browser addresses name a Google Drive item, and which one.
//
// This module touches no browser API, so that node can test it and the
// service worker can build its page rules from the very same patterns.
// Each pattern is matched against the whole canonical address without its
// fragment, which is exactly what a declarativeContent `urlMatches` filter
// sees. The patterns therefore stay inside the syntax that RE2 and
// JavaScript share: no lookaround, no backreferences, no flags.

// A Drive identifier: at least 10 of these characters. The length bound
// turns away the "e" of published copies (`/d/e/2PACX-…`).
const ID = '([A-Za-z0-9_-]{10,})';

// An account segment such as `u/1/`; Drive and the editors put it either
// right after the host or after the first path segment.
const ACCOUNT = '(?:u/[0-9]+/)?';

// What may follow an identifier or a page name in the path.
const PATH_END = '(?:[/?]|$)';

const DRIVE = '^https://drive\\.google\\.com/' + ACCOUNT;
const DOCS = '^https://docs\\.google\\.com/' + ACCOUNT;

/**
 * The addresses that name an item. `rootItem` is set where the page is the
 * user's own drive, which Quillane knows as "root"; otherwise the item is the
 * first capture group.
 */
export const ITEM_PAGES = Object.freeze([
  { pattern: `${DRIVE}drive/${ACCOUNT}(?:mobile/)?folders/${ID}${PATH_END}` },
  { pattern: `${DRIVE}drive/${ACCOUNT}my-drive${PATH_END}`, rootItem: true },
  { pattern: `${DRIVE}file/${ACCOUNT}d/${ID}${PATH_END}` },
  { pattern: `${DRIVE}(?:open|uc)\\?(?:[^#]*&)?id=${ID}(?:&|$)` },
  {
    pattern:
      `${DOCS}(?:document|spreadsheets|presentation|forms|drawings)/` +
      `${ACCOUNT}d/${ID}${PATH_END}`,
  },
].map(Object.freeze));

/**
 * Returns the Drive item that `address` names: its identifier, or "root" for
 * My Drive. Returns null for an address that names no item, including one that
 * cannot be parsed. Never throws.
 */
export function itemIdFromAddress(address) {
  const canonical = canonicalAddress(address);
  if (canonical === null) return null;
  for (const page of ITEM_PAGES) {
    const match = new RegExp(page.pattern).exec(canonical);
    if (match) return page.rootItem ? 'root' : match[1];
  }
  return null;
}

/** Returns the Quillane link that opens `itemId`, the identifier percent-encoded. */
export function linkForItem(itemId) {
  return 'tessaline://open?id=' + encodeURIComponent(itemId);
}

// The browser lower-cases the scheme and host, drops a default port and
// resolves dot segments before it matches page rules; `URL` does the same.
// Returns null for a string that is not an absolute address.
function canonicalAddress(address) {
  let url;
  try {
    url = new URL(String(address));
  } catch {
    return null;
  }
  url.hash = '';
  return url.href;
}

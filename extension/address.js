// Which browser addresses name a Google Drive item, and which one.
//
// This module touches no browser API, so that node can test it and every
// browser can build its rules from the very same table: Chromium matches the
// regular expression of each page, Firefox shows its page action on the match
// patterns derived from the same pieces, and the context-menu entry of every
// browser appears on the links and pages that those match patterns cover.
//
// Each pattern is matched against the whole canonical address without its
// fragment, which is exactly what a declarativeContent `urlMatches` filter
// sees. The patterns therefore stay inside the syntax that RE2 and
// JavaScript share: no lookaround, no backreferences, no flags.

// A piece of a page's address: `regex` is its part of the pattern, `globs`
// the match-pattern texts that cover it (one per alternative; `*` is the
// only wildcard a match pattern has).
const piece = (regex, globs) => Object.freeze({ regex, globs: Object.freeze(globs) });

/** A literal part of the address. */
const text = (literal) => piece(literal.replace(/[.?*+^$()[\]{}|\\]/g, '\\$&'), [literal]);

/** One of a few literal words. */
const oneOf = (...words) => piece(`(?:${words.map((w) => text(w).regex).join('|')})`, words);

// A Drive identifier: at least 10 of these characters. The length bound
// turns away the "e" of published copies (`/d/e/2PACX-…`). A match pattern
// cannot count, so Firefox shows the button for any text here; the press
// then checks the address with the full pattern.
const ID = piece('([A-Za-z0-9_-]{10,})', ['*']);

// What stands where an identifier would in the addresses of published copies,
// which are common on Drive pages and never an item. Firefox hides the button
// on these, so that this near miss never shows it.
const NOT_IDS = Object.freeze(['e']);

// An account segment such as `u/1/`; Drive and the editors put it either
// right after the host or after the first path segment.
const ACCOUNT = piece('(?:u/[0-9]+/)?', ['', 'u/*/']);

// What may follow an identifier or a page name in the path.
const PATH_END = piece('(?:[/?]|$)', ['', '/*', '?*']);

// The query up to an item "id", and what may follow its value.
const QUERY_TO_ID = piece('\\?(?:[^#]*&)?id=', ['?id=', '?*&id=']);
const QUERY_END = piece('(?:&|$)', ['', '&*']);

const DRIVE = 'drive.google.com';
const DOCS = 'docs.google.com';

function page(host, pieces, extra = {}) {
  const regex = `^https://${text(host + '/').regex}${pieces.map((p) => p.regex).join('')}`;
  return Object.freeze({ pattern: regex, host, pieces: Object.freeze(pieces), ...extra });
}

/**
 * The addresses that name an item. `rootItem` is set where the page is the
 * user's own drive, which Quillane knows as "root"; otherwise the item is the
 * first capture group of `pattern`.
 */
export const ITEM_PAGES = Object.freeze([
  page(DRIVE, [
    ACCOUNT,
    text('drive/'),
    ACCOUNT,
    oneOf('', 'mobile/'),
    text('folders/'),
    ID,
    PATH_END,
  ]),
  page(DRIVE, [ACCOUNT, text('drive/'), ACCOUNT, text('my-drive'), PATH_END], { rootItem: true }),
  page(DRIVE, [ACCOUNT, text('file/'), ACCOUNT, text('d/'), ID, PATH_END]),
  page(DRIVE, [ACCOUNT, oneOf('open', 'uc'), QUERY_TO_ID, ID, QUERY_END]),
  page(DOCS, [
    ACCOUNT,
    oneOf('document', 'spreadsheets', 'presentation', 'forms', 'drawings'),
    text('/'),
    ACCOUNT,
    text('d/'),
    ID,
    PATH_END,
  ]),
]);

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

/**
 * Returns the match patterns that cover every address naming an item, built
 * from ITEM_PAGES, sorted and free of patterns that another one already
 * covers. A match pattern cannot count characters, so they also cover a few
 * near misses (a folder id one character short, a published copy's "e"):
 * whatever uses them checks the address with `itemIdFromAddress` before it
 * acts. The context-menu entry appears on the links and pages they cover,
 * and Firefox shows its page action on them.
 */
export function itemMatchPatterns() {
  const globs = [];
  for (const { host, pieces } of ITEM_PAGES) {
    globs.push(...expand(pieces).map((glob) => `https://${host}/${glob}`));
  }
  return withoutCovered(globs);
}

/**
 * Returns the match patterns of Firefox's page action: `show` is
 * `itemMatchPatterns()`; `hide` covers addresses that `show` takes in but
 * that plainly name nothing, and never an item's address. Both are sorted and
 * free of patterns that another one already covers.
 */
export function pageActionMatches() {
  const hide = [];
  for (const { host, pieces } of ITEM_PAGES) {
    const prefix = `https://${host}/`;
    pieces.forEach((p, i) => {
      if (p !== ID) return;
      const before = expand(pieces.slice(0, i));
      const after = expand(pieces.slice(i + 1));
      for (const head of before) {
        for (const notId of NOT_IDS) {
          for (const tail of after) hide.push(prefix + head + notId + tail);
        }
      }
    });
  }
  return { show: itemMatchPatterns(), hide: withoutCovered(hide) };
}

// Every glob text of a run of pieces, one per choice of alternatives, with
// runs of `*` collapsed.
function expand(pieces) {
  let globs = [''];
  for (const p of pieces) globs = globs.flatMap((head) => p.globs.map((g) => head + g));
  return globs.map((glob) => glob.replace(/\*+/g, '*'));
}

// Drops each glob that another glob of the list matches as text: a glob's
// `*` matches anything, including the other's `*`, so the other can match
// nothing more.
function withoutCovered(globs) {
  const unique = [...new Set(globs)].sort();
  return unique.filter(
    (glob) => !unique.some((other) => other !== glob && globMatches(other, glob)),
  );
}

function globMatches(glob, value) {
  const regex = glob.split('*').map((part) => text(part).regex).join('.*');
  return new RegExp(`^${regex}$`, 's').test(value);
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

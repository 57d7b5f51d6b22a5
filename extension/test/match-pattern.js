// What a browser's match pattern (`scheme://host/path`) covers, for the node
// tests of the patterns that address.js derives: the scheme and host are
// compared as they are, and the path, where `*` stands for any run of
// characters, is matched against the address's path and query, without its
// fragment, once the address is in the browser's canonical form.

/** Whether `pattern` (with a literal scheme and host) covers `address`. */
export function patternCovers(pattern, address) {
  const parts = /^([a-z]+):\/\/([^/*]+)(\/.*)$/.exec(pattern);
  if (!parts) throw new Error(`not a match pattern with a fixed host: ${pattern}`);
  const [, scheme, host, path] = parts;
  let url;
  try {
    url = new URL(address);
  } catch {
    return false;
  }
  if (url.protocol !== `${scheme}:` || url.host !== host) return false;
  const glob = path
    .split('*')
    .map((part) => part.replace(/[.?+^$()[\]{}|\\]/g, '\\$&'))
    .join('.*');
  return new RegExp(`^${glob}$`, 's').test(url.pathname + url.search);
}

/** Whether any of `patterns` covers `address`. */
export const anyCovers = (patterns, address) => patterns.some((p) => patternCovers(p, address));

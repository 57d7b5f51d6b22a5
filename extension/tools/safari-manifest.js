// Builds the Safari manifest of the button from the Chromium one, so that
// name, version, texts, icons and shortcut are written once.
//
// Safari has no declarativeContent and no page action: its button is the
// toolbar action, which background.js enables tab by tab from the addresses
// that Safari lets it read. Safari shows an extension a tab's address only
// on the sites of its host permissions that the user has allowed, so the
// manifest asks for the hosts of the item pages, and for nothing else. The
// press, or a choice of the context-menu entry (`contextMenus`), hands the
// link to the app extension inside Quillane.app through native messaging.
//
// Usage: node tools/safari-manifest.js CHROMIUM_MANIFEST OUTPUT
// Writes OUTPUT as JSON with a final line feed; exits non-zero on any error.
import { readFileSync, realpathSync, writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { ITEM_PAGES } from '../address.js';

// Manifest version 3 with a non-persistent background page of ES modules,
// per-tab action state and promise-returning native messaging.
export const SAFARI_MIN_VERSION = '16.4';

/** The host permissions: every host of an item page, each once, sorted. */
export function itemHosts() {
  return [...new Set(ITEM_PAGES.map((page) => `https://${page.host}/*`))].sort();
}

/** Returns the Safari manifest for the Chromium manifest `chromium`. */
export function safariManifest(chromium) {
  return {
    manifest_version: chromium.manifest_version,
    name: chromium.name,
    version: chromium.version,
    description: chromium.description,
    icons: chromium.icons,
    action: chromium.action,
    commands: chromium.commands,
    // Safari runs the background as a page that it unloads when idle.
    background: {
      scripts: [chromium.background.service_worker],
      type: chromium.background.type,
      persistent: false,
    },
    permissions: ['activeTab', 'contextMenus', 'nativeMessaging'],
    host_permissions: itemHosts(),
    browser_specific_settings: { safari: { strict_min_version: SAFARI_MIN_VERSION } },
  };
}

// Run as a program (node resolves symbolic links in the module's own path).
if (realpathSync(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [input, output] = process.argv.slice(2);
  if (!input || !output) {
    console.error('usage: safari-manifest.js CHROMIUM_MANIFEST OUTPUT');
    process.exit(2);
  }
  const manifest = safariManifest(JSON.parse(readFileSync(input, 'utf8')));
  writeFileSync(output, JSON.stringify(manifest, null, 2) + '\n');
}

// Builds the Firefox manifest of the button from the Chromium one, so that
// name, version, texts, icons and shortcut are written once.
//
// Firefox runs background scripts as an event page, not a service worker,
// and has no declarativeContent: its button is the address-bar page action,
// shown on the match patterns that address.js derives from the same table
// as the Chromium page rules. Its context-menu API is `menus`, which the
// manifest asks for in place of Chromium's `contextMenus`.
//
// Usage: node tools/firefox-manifest.js CHROMIUM_MANIFEST OUTPUT
// Writes OUTPUT as JSON with a final line feed; exits non-zero on any error.
import { readFileSync, realpathSync, writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { pageActionMatches } from '../address.js';

// The add-on's fixed id: Firefox keys the install, its settings and the
// extension's origin on it.
export const GECKO_ID = 'quillane-button@quillane';

// The oldest Firefox ESR line that is still maintained. Every key used here
// is known to it (data_collection_permissions came in Firefox 140).
const STRICT_MIN_VERSION = '140.0';

/** Returns the Firefox manifest for the Chromium manifest `chromium`. */
export function firefoxManifest(chromium) {
  const { show, hide } = pageActionMatches();
  const command = chromium.commands._execute_action;
  return {
    manifest_version: chromium.manifest_version,
    name: chromium.name,
    version: chromium.version,
    description: chromium.description,
    icons: chromium.icons,
    // The page action is hidden wherever it is not shown, so it only ever
    // appears in its coloured form.
    page_action: {
      default_title: chromium.action.default_title,
      default_icon: { 16: chromium.icons['16'], 32: chromium.icons['32'] },
      show_matches: show,
      hide_matches: hide,
    },
    commands: { _execute_page_action: command },
    background: { scripts: [chromium.background.service_worker], type: chromium.background.type },
    permissions: ['activeTab', 'menus'],
    browser_specific_settings: {
      gecko: {
        id: GECKO_ID,
        strict_min_version: STRICT_MIN_VERSION,
        // The button reads the page address only when pressed, and keeps
        // and sends nothing.
        data_collection_permissions: { required: ['none'] },
      },
    },
  };
}

// Run as a program (node resolves symbolic links in the module's own path).
if (realpathSync(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [input, output] = process.argv.slice(2);
  if (!input || !output) {
    console.error('usage: firefox-manifest.js CHROMIUM_MANIFEST OUTPUT');
    process.exit(2);
  }
  const manifest = firefoxManifest(JSON.parse(readFileSync(input, 'utf8')));
  writeFileSync(output, JSON.stringify(manifest, null, 2) + '\n');
}

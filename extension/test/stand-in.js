// A stand-in for Quillane as the desktop's `tessaline:` handler, in a scratch
// home, for the end-to-end tests of both browsers.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

/**
 * Makes a home folder below `root` whose desktop database sends `tessaline:`
 * links to a stand-in that appends each argument it gets to `received`, one
 * per line. Returns the environment that uses that home (the caller's,
 * with `extra` on top) and the path of `received`.
 */
export function makeDesktop(root, extra = {}) {
  const home = join(root, 'home');
  const applications = join(home, '.local', 'share', 'applications');
  mkdirSync(applications, { recursive: true });
  mkdirSync(join(home, '.config'), { recursive: true });
  const received = join(root, 'received');
  const standIn = join(root, 'quillane-stand-in');
  writeFileSync(standIn, `#!/bin/sh\nfor a in "$@"; do printf '%s\\n' "$a"; done >> '${received}'\n`);
  chmodSync(standIn, 0o755);
  writeFileSync(
    join(applications, 'quillane-stand-in.desktop'),
    [
      '[Desktop Entry]',
      'Type=Application',
      'Name=Quillane stand-in',
      `Exec=${standIn} %u`,
      'MimeType=x-scheme-handler/tessaline;',
      'NoDisplay=true',
      '',
    ].join('\n'),
  );
  const env = {
    ...process.env,
    HOME: home,
    XDG_CONFIG_HOME: join(home, '.config'),
    XDG_DATA_HOME: join(home, '.local', 'share'),
    XDG_CACHE_HOME: join(home, '.cache'),
    XDG_DATA_DIRS: '/usr/local/share:/usr/share',
    XDG_CURRENT_DESKTOP: '',
    ...extra,
  };
  delete env.WAYLAND_DISPLAY;
  const association = ['default', 'quillane-stand-in.desktop', 'x-scheme-handler/tessaline'];
  execFileSync('xdg-mime', association, { env });
  const registered = execFileSync('xdg-mime', ['query', 'default', 'x-scheme-handler/tessaline'], {
    env,
    encoding: 'utf8',
  });
  assert.equal(registered.trim(), 'quillane-stand-in.desktop');
  return { env, received };
}

/**
 * Returns the lines of `file` once it holds at least `count` complete lines,
 * or whatever complete lines it holds after `timeoutMs`.
 */
export async function waitForLines(file, timeoutMs, count = 1) {
  const lines = () => (existsSync(file) ? readFileSync(file, 'utf8').split('\n').slice(0, -1) : []);
  for (let waited = 0; waited < timeoutMs && lines().length < count; waited += 50) {
    await new Promise((done) => setTimeout(done, 50));
  }
  return lines();
}

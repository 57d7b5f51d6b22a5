// A pointer and a keyboard on an X display, through xdotool, for the tests
// that open a browser's context menu as a user does. Every wait is for a
// state of the display, bounded so that a test fails rather than hangs.
import { execFileSync } from 'node:child_process';

/** Runs xdotool with `args` on the display of `env`; returns what it prints. */
export function xdotool(env, ...args) {
  return execFileSync('xdotool', args.map(String), { env, encoding: 'utf8' });
}

/** The windows mapped on the display, by id. */
export function visibleWindows(env) {
  try {
    const found = xdotool(env, 'search', '--onlyvisible', '--name', '.*');
    return new Set(found.split('\n').filter(Boolean));
  } catch {
    // xdotool exits non-zero when it finds no window.
    return new Set();
  }
}

/** Polls `check` until it returns a value other than undefined; fails after `timeoutMs`. */
export async function waitFor(check, what, timeoutMs = 10000) {
  for (let waited = 0; ; waited += 25) {
    const value = await check();
    if (value !== undefined) return value;
    if (waited >= timeoutMs) throw new Error(`timed out waiting for ${what}`);
    await new Promise((done) => setTimeout(done, 25));
  }
}

/** Right-clicks at the point `x`, `y` of the display. */
export function rightClickAt(env, { x, y }) {
  const [toX, toY] = [Math.round(x), Math.round(y)];
  const at = xdotool(env, 'getmouselocation', '--shell');
  // `mousemove --sync` waits for the pointer to move, which it does not
  // when it is there already.
  if (Number(/^X=(\d+)$/m.exec(at)[1]) !== toX || Number(/^Y=(\d+)$/m.exec(at)[1]) !== toY) {
    xdotool(env, 'mousemove', '--sync', toX, toY);
  }
  xdotool(env, 'click', 3);
}

/**
 * Right-clicks at the point `x`, `y` of the display and waits for the window
 * of a menu that this opens (Chromium draws its menus in windows of their
 * own). Returns that window and its height in pixels.
 */
export async function rightClickForMenuWindow(env, point) {
  const before = visibleWindows(env);
  rightClickAt(env, point);
  const window = await waitFor(
    () => [...visibleWindows(env)].find((w) => !before.has(w)),
    'a context menu window',
  );
  const geometry = xdotool(env, 'getwindowgeometry', '--shell', window);
  return { window, height: Number(/^HEIGHT=(\d+)$/m.exec(geometry)[1]) };
}

/** Presses `keys` in turn, then waits until `window` is no longer shown. */
export async function pressUntilClosed(env, window, ...keys) {
  xdotool(env, 'key', ...keys);
  await waitFor(() => (visibleWindows(env).has(window) ? undefined : true), 'the menu to close');
}

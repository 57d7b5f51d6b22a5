import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import {
  ITEM_PAGES,
  itemIdFromAddress,
  itemMatchPatterns,
  linkForItem,
  pageActionMatches,
} from '../address.js';
import { ALL_CASES, PATTERN_NEAR_MISSES } from './address-cases.js';
import { MAIL_LINKS } from './mail-page.js';
import { anyCovers } from './match-pattern.js';

describe('itemIdFromAddress', () => {
  for (const [address, item] of ALL_CASES) {
    test(`${JSON.stringify(address)} names ${item ?? 'nothing'}`, () => {
      assert.equal(itemIdFromAddress(address), item);
    });
  }

  test('a value that is not a string names nothing and does not throw', () => {
    for (const value of [undefined, null, 42, {}]) {
      assert.equal(itemIdFromAddress(value), null);
    }
  });
});

describe('linkForItem', () => {
  test('builds the tessaline link with the identifier as the "id" query item', () => {
    assert.equal(linkForItem('root'), 'tessaline://open?id=root');
    assert.equal(linkForItem('1A-b_C2d3E'), 'tessaline://open?id=1A-b_C2d3E');
  });

  test('percent-encodes whatever the identifier carries', () => {
    const link = linkForItem('a&b=c d/é#');
    assert.equal(link, 'tessaline://open?id=a%26b%3Dc%20d%2F%C3%A9%23');
    assert.equal(new URL(link).searchParams.get('id'), 'a&b=c d/é#');
  });
});

// The match patterns of the context-menu entry (and of Firefox's page
// action), held to the same table as the page rules' regular expressions.
describe('itemMatchPatterns', () => {
  const patterns = itemMatchPatterns();

  test('are match patterns on the hosts of the item pages alone, with no wildcard host', () => {
    const hosts = new Set(ITEM_PAGES.map((page) => page.host));
    for (const pattern of patterns) {
      const match = /^https:\/\/([^/]+)\//.exec(pattern);
      assert.ok(match && hosts.has(match[1]), pattern);
    }
  });

  for (const [address, item, { page = true } = {}] of ALL_CASES) {
    if (!page) continue;
    const nearMiss = PATTERN_NEAR_MISSES.has(address);
    const covered = item !== null || nearMiss;
    const label = `${covered ? 'is covered' : 'is not covered'}${nearMiss ? ' (near miss)' : ''}`;
    test(`${address} ${label}`, () => {
      assert.equal(anyCovers(patterns, address), covered);
    });
  }

  test('each link of the mail page is covered exactly where the entry is to appear', () => {
    for (const { address, item, shows } of MAIL_LINKS) {
      assert.equal(anyCovers(patterns, address), shows, address);
      assert.equal(itemIdFromAddress(address), item, address);
    }
  });

  test("Firefox's page action shows on them and hides on the published copies alone", () => {
    const { show, hide } = pageActionMatches();
    assert.deepEqual(show, patterns);
    for (const [address, item] of ALL_CASES) {
      const published = PATTERN_NEAR_MISSES.get(address)?.published === true;
      assert.equal(anyCovers(hide, address), published, address);
      if (item !== null) assert.equal(anyCovers(hide, address), false, address);
    }
  });
});

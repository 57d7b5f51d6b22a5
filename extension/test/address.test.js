import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { itemIdFromAddress, linkForItem } from '../address.js';
import { ALL_CASES } from './address-cases.js';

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

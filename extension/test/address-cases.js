// Page addresses and the Drive item each names (null: none). Shared by the
// node tests of the address module and the browser tests of the page rules,
// so that both are held to the same answers.
//
// `page: false` marks a string that no tab can show (not an address, or a
// scheme the stub server cannot answer); only the module sees it.

const FOLDER = '1a2B3c4D5e6F7g8H9i0J-_kLmNoPqRs';
const SHARED_DRIVE = '0ABcdEFgh1IJKlmN9PVA';
const FILE = '1AbCdEfGhIjKlMnOpQrStUvWxYz_-0123';
const DOC = '1BxiMVs0XRA5nFMdKvBdBZjgmUUqptlbs74OgvE2upms';

export const ITEM_CASES = [
  // Folders, shared-drive roots and computers all open as folders.
  ['https://drive.google.com/drive/folders/' + FOLDER, FOLDER],
  ['https://drive.google.com/drive/folders/' + FOLDER + '?usp=sharing', FOLDER],
  ['https://drive.google.com/drive/folders/' + FOLDER + '?resourcekey=0-AbC_dEf-123', FOLDER],
  ['https://drive.google.com/drive/u/1/folders/' + FOLDER, FOLDER],
  ['https://drive.google.com/u/1/drive/folders/' + FOLDER, FOLDER],
  ['https://drive.google.com/drive/mobile/folders/' + FOLDER, FOLDER],
  ['https://drive.google.com/drive/u/2/mobile/folders/' + FOLDER + '?usp=drive_link', FOLDER],
  ['https://drive.google.com/drive/folders/' + SHARED_DRIVE, SHARED_DRIVE],
  ['https://drive.google.com/drive/folders/' + FOLDER + '/', FOLDER],
  // My Drive.
  ['https://drive.google.com/drive/my-drive', 'root'],
  ['https://drive.google.com/drive/u/1/my-drive', 'root'],
  ['https://drive.google.com/drive/my-drive?usp=sharing#recent', 'root'],
  // Files.
  ['https://drive.google.com/file/d/' + FILE + '/view?usp=sharing', FILE],
  ['https://drive.google.com/file/d/' + FILE + '/view?usp=drive_link&resourcekey=0-xYz', FILE],
  ['https://drive.google.com/file/d/' + FILE, FILE],
  ['https://drive.google.com/file/u/1/d/' + FILE + '/view', FILE],
  ['https://drive.google.com/u/1/file/d/' + FILE + '/edit', FILE],
  ['https://drive.google.com/open?id=' + FILE, FILE],
  ['https://drive.google.com/open?id=' + FILE + '&usp=drive_fs', FILE],
  ['https://drive.google.com/open?usp=sharing&id=' + FILE, FILE],
  ['https://drive.google.com/u/1/open?id=' + FILE + '&resourcekey=0-xYz', FILE],
  ['https://drive.google.com/uc?id=' + FILE + '&export=download', FILE],
  ['https://drive.google.com/uc?export=download&id=' + FILE, FILE],
  // Editors.
  ['https://docs.google.com/document/d/' + DOC + '/edit', DOC],
  ['https://docs.google.com/document/d/' + DOC, DOC],
  ['https://docs.google.com/spreadsheets/d/' + DOC + '/edit#gid=0', DOC],
  ['https://docs.google.com/spreadsheets/d/' + DOC + '/edit?usp=sharing#gid=1234', DOC],
  ['https://docs.google.com/presentation/d/' + DOC + '/edit?resourcekey=0-AbC#slide=id.p', DOC],
  ['https://docs.google.com/forms/d/' + DOC + '/viewform', DOC],
  ['https://docs.google.com/drawings/d/' + DOC + '/edit', DOC],
  ['https://docs.google.com/document/u/1/d/' + DOC + '/edit', DOC],
  ['https://docs.google.com/u/1/spreadsheets/d/' + DOC + '/edit#gid=0', DOC],
  // The browser's canonical form: host case and the default port do not count.
  ['HTTPS://Drive.Google.COM/drive/folders/' + FOLDER, FOLDER],
  ['https://drive.google.com:443/drive/my-drive', 'root'],
  // Identifier bounds: ten characters is enough, and "-" and "_" count.
  ['https://drive.google.com/drive/folders/abcdefghij', 'abcdefghij'],
  ['https://drive.google.com/drive/folders/-_-_-_-_-_', '-_-_-_-_-_'],
];

export const NO_ITEM_CASES = [
  // Drive pages that list things rather than name one.
  ['https://drive.google.com/drive/search?q=type:folder', null],
  ['https://drive.google.com/drive/recent', null],
  ['https://drive.google.com/drive/starred', null],
  ['https://drive.google.com/drive/trash', null],
  ['https://drive.google.com/drive/shared-with-me', null],
  ['https://drive.google.com/drive/home', null],
  ['https://drive.google.com/drive/u/1/home', null],
  ['https://drive.google.com/drive/shared-drives', null],
  ['https://drive.google.com/drive/computers', null],
  ['https://drive.google.com/', null],
  ['https://docs.google.com/document/u/0/', null],
  // Published copies are not the item.
  ['https://docs.google.com/document/d/e/2PACX-1vQabcdefghijklmnop/pub', null],
  ['https://docs.google.com/spreadsheets/d/e/2PACX-1vQabcdefghijklmnop/pubhtml', null],
  // Near misses of the item forms.
  ['https://drive.google.com/drive/folders/abcdefghi', null],
  ['https://drive.google.com/drive/folders/', null],
  ['https://drive.google.com/drive/folders/' + FOLDER + '%21', null],
  ['https://drive.google.com/drive/Folders/' + FOLDER, null],
  ['https://drive.google.com/drive/my-drive-archive', null],
  ['https://drive.google.com/open?id=', null],
  ['https://drive.google.com/open?xid=' + FILE, null],
  ['https://drive.google.com/document/d/' + DOC + '/edit', null],
  ['https://docs.google.com/drive/folders/' + FOLDER, null],
  ['https://docs.google.com/file/d/' + FILE + '/view', null],
  // Only https, and only the two hosts themselves.
  ['http://drive.google.com/drive/folders/' + FOLDER, null],
  ['https://drive.google.com.evil.test/drive/folders/' + FOLDER, null],
  ['https://evil.test/drive.google.com/drive/folders/' + FOLDER, null],
  ['https://drive.google.com@evil.test/drive/my-drive', null],
  ['https://www.google.com/search?q=drive.google.com/drive/folders/' + FOLDER, null],
  ['about:blank', null],
  // Not page addresses at all.
  ['drive.google.com/drive/folders/' + FOLDER, null, { page: false }],
  ['not an address', null, { page: false }],
  ['', null, { page: false }],
];

export const ALL_CASES = [...ITEM_CASES, ...NO_ITEM_CASES];

// The addresses of NO_ITEM_CASES that the item match patterns still cover,
// since a match pattern can neither count the characters of an identifier
// nor tell which ones it holds: the context-menu entry appears on them (and
// choosing it does nothing). `published` marks the published copies, on
// which Firefox's page action hides itself through patterns of its own.
export const PATTERN_NEAR_MISSES = new Map([
  ['https://docs.google.com/document/d/e/2PACX-1vQabcdefghijklmnop/pub', { published: true }],
  [
    'https://docs.google.com/spreadsheets/d/e/2PACX-1vQabcdefghijklmnop/pubhtml',
    { published: true },
  ],
  ['https://drive.google.com/drive/folders/abcdefghi', {}],
  ['https://drive.google.com/drive/folders/', {}],
  ['https://drive.google.com/drive/folders/' + FOLDER + '%21', {}],
  ['https://drive.google.com/open?id=', {}],
]);

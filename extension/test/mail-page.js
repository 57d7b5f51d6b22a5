// A mail-like page for the tests of the context-menu entry: a message that
// holds a link of each address form that names a Drive item, each with an
// item of its own, a link to a Drive page that names none, a link to another
// site, and a link to a published copy, which the item match patterns cover
// (they cannot count characters) though it names no item.

export const MAIL_ADDRESS = 'https://mail.example.test/inbox/message-1';

// [link address, the item it names or null, whether the entry appears on it]
// Each item link names an item of its own, so that a link handed on for
// another one is told apart.
export const MAIL_LINKS = [
  [
    'https://drive.google.com/drive/folders/1FolderOfTheTeam-_0001?usp=sharing',
    '1FolderOfTheTeam-_0001',
  ],
  ['https://drive.google.com/drive/u/1/folders/1FolderOfAccount1_0002', '1FolderOfAccount1_0002'],
  [
    'https://drive.google.com/file/d/1FileSharedByLink-0003/view?usp=sharing',
    '1FileSharedByLink-0003',
  ],
  ['https://drive.google.com/open?id=1FileOpenedById_-0004', '1FileOpenedById_-0004'],
  ['https://docs.google.com/document/d/1DocumentOfTheWeek0005/edit', '1DocumentOfTheWeek0005'],
  [
    'https://docs.google.com/spreadsheets/d/1SheetOfTheBudget0006/edit#gid=0',
    '1SheetOfTheBudget0006',
  ],
  ['https://docs.google.com/presentation/d/1SlidesOfTheTalk-0007/edit', '1SlidesOfTheTalk-0007'],
  ['https://docs.google.com/forms/d/1FormOfTheSurvey_0008/viewform', '1FormOfTheSurvey_0008'],
  ['https://docs.google.com/drawings/d/1DrawingOfThePlan0009/edit', '1DrawingOfThePlan0009'],
  ['https://drive.google.com/drive/recent', null, false],
  ['https://www.example.test/minutes.pdf', null, false],
  ['https://docs.google.com/document/d/e/2PACX-1vQabcdefghijklmnop/pub', null, true],
].map(([address, item, shows = true]) => ({ address, item, shows }));

/** The page: one link a line, large enough to aim a pointer at. */
export function mailPage() {
  const links = MAIL_LINKS.map(
    ({ address }, row) => `<p><a id="link-${row}" href="${address}">${address}</a></p>`,
  );
  return `<!doctype html>
<title>Inbox - Re: the files for Monday</title>
<style>body { font: 18px sans-serif; margin: 8px; } p { margin: 4px 0; }</style>
<p>From: Camille &lt;camille@example.test&gt;</p>
<p>Here is everything for Monday:</p>
${links.join('\n')}
<p>See you then.</p>
`;
}

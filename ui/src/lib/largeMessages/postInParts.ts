// A large command message handed to the shell in parts of about a megabyte instead of as one text.
// A plan's 100,000 rows make a message of some twenty megabytes: as one text it is held whole in
// the page, then copied again for the bridge, and crosses the window's main thread in one go. In
// parts, each is written, posted and dropped before the next: the shell gathers them at a one-shot
// address it makes for the first part, and the bridge message then names that address.
import { stringifyInSteps, writeInParts } from './stringifyInSteps';

const PART_CHARS = 1 << 20;
const OPEN = 'velmorada://app/_post/';

/** Only the shell's own page can post to it; elsewhere (the browser tests' page) the text goes whole. */
const postsToShell = () =>
  typeof location !== 'undefined' && location.protocol === 'velmorada:' && location.host === 'app';

async function post(url: string, part: string): Promise<string> {
  let response: Response;
  try {
    response = await fetch(url, { method: 'POST', body: part, cache: 'no-store' });
  } catch (e) {
    throw new Error(`The message could not be sent: ${e instanceof Error ? e.message : String(e)}`);
  }
  if (!response.ok) throw new Error(`The message could not be sent: status ${response.status}`);
  return response.text();
}

/**
 * The bridge message for `value`: its JSON text (written in steps), or, when
 * that runs to more than a part and the page is the shell's, the message
 * `{"posted": address}` for the text posted in parts at that address.
 */
export async function messageInParts(value: Record<string, unknown>): Promise<string> {
  if (!postsToShell()) return stringifyInSteps(value);
  let address: string | null = null;
  const rest = await writeInParts(value, PART_CHARS, async (part) => {
    if (address === null) address = await post(OPEN, part);
    else await post(address, part);
  });
  if (address === null) return rest;
  if (rest) await post(address, rest);
  return JSON.stringify({ posted: address });
}

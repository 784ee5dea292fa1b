import { describe, expect, it } from 'vitest';
import { readFileText } from './fileText';

const utf8 = (text: string) => new TextEncoder().encode(text);
const bytes = (...parts: (Uint8Array | number[])[]) => new Uint8Array(parts.flatMap((p) => [...p]));

/** A file of `content` made of parts of 4,097 bytes. */
function inPieces(content: Uint8Array<ArrayBuffer>): Blob {
  const parts: Uint8Array<ArrayBuffer>[] = [];
  for (let at = 0; at < content.length; at += 4097) parts.push(content.subarray(at, at + 4097));
  return new Blob(parts);
}

describe('readFileText', () => {
  // Read in many pieces, so that pieces end inside a character and inside a malformed sequence.
  const long = utf8(Array.from({ length: 40_000 }, (_, i) => `${i},é€𝄞,"x"\r\n`).join(''));
  const malformed = bytes(
    ...Array.from({ length: 30_000 }, (_, i) => (i % 3 ? utf8('ab€') : [0xc3, 0x41, 0xff, 0xf0, 0x9f])),
  );

  it.each<[string, Uint8Array<ArrayBuffer>]>([
    ['nothing', new Uint8Array()],
    ['plain text', utf8('id,title\n1,Shirt')],
    ['a UTF-8 byte order mark, dropped', bytes([0xef, 0xbb, 0xbf], utf8('id\n1'))],
    ['a byte order mark in the middle, kept', bytes(utf8('id'), [0xef, 0xbb, 0xbf], utf8('\n1'))],
    ['a lone first byte', new Uint8Array([0xfe])],
    ['many pieces of multi-byte characters', long],
    ['malformed bytes, replaced', malformed],
    ['a sequence cut at the end', bytes(utf8('id'), [0xe2, 0x82])],
    [
      'characters across the ends of the megabytes read at a time',
      bytes(
        utf8('a'.repeat((1 << 20) - 1)),
        utf8('€'),
        utf8('b'.repeat((1 << 20) - 2)),
        utf8('𝄞'),
        [0xe2, 0x82],
        utf8('x'),
      ),
    ],
  ])('gives the text Blob.text() gives: %s', async (_name, content) => {
    const file = inPieces(content);
    expect(await readFileText(file)).toBe(await file.text());
  });

  it('leaves a file that opens with a UTF-16 byte order mark to Blob.text()', async () => {
    for (const mark of [
      [0xff, 0xfe],
      [0xfe, 0xff],
    ]) {
      const file = new Blob([bytes(mark, [0x69, 0, 0x64, 0])]);
      let read = false;
      const text = file.text.bind(file);
      file.text = () => ((read = true), text());
      expect(await readFileText(file)).toBe(await text());
      expect(read).toBe(true);
    }
  });
});

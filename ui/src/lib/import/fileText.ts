// A picked file's text, decoded a piece at a time as it is read: `Blob.text()` decodes the whole
// of a large file in one task once it is read, which held the page's thread for a tenth of a
// second and more for a file of 15 MB. The text is the one `text()` gives: UTF-8, a leading UTF-8
// byte order mark dropped, malformed bytes replaced. The window's engine also lets a UTF-16 byte
// order mark choose that encoding for `text()`; such a file, rare for a CSV, is read by `text()`.

// Read a megabyte at a time and joined once at the end, rather than from the file's stream with
// the text grown piece by piece: far fewer buffers and texts are left for the garbage collector,
// which the web process's peak memory with a large file had on top of the file's text.
const PIECE_BYTES = 1 << 20;

async function startsWithUtf16Mark(file: Blob): Promise<boolean> {
  const [a, b] = new Uint8Array(await file.slice(0, 2).arrayBuffer());
  return (a === 0xfe && b === 0xff) || (a === 0xff && b === 0xfe);
}

/** The text `file.text()` gives, decoded in steps as the file is read. */
export async function readFileText(file: Blob): Promise<string> {
  if (await startsWithUtf16Mark(file)) return file.text();
  const decoder = new TextDecoder();
  const pieces: string[] = [];
  for (let at = 0; at < file.size; at += PIECE_BYTES) {
    const bytes = await file.slice(at, at + PIECE_BYTES).arrayBuffer();
    pieces.push(decoder.decode(bytes, { stream: true }));
  }
  pieces.push(decoder.decode());
  return pieces.join('');
}

import { CsvScanner, type ParsedCsv } from './parseCsvText';

// A step of this many characters takes a few milliseconds, short enough that
// typing and clicks stay smooth while a large file is read.
const STEP_CHARS = 256 * 1024;

/** Gives the event loop a turn without the clamping that nested timers get. */
function nextTurn(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

/** `parseCsvText` in steps that return to the event loop between them; same result. */
export async function parseCsvTextInSteps(text: string, stepChars: number = STEP_CHARS): Promise<ParsedCsv> {
  const scanner = new CsvScanner(text);
  while (!scanner.done) {
    scanner.scanTo(scanner.consumed + stepChars);
    if (!scanner.done) await nextTurn();
  }
  return scanner.finish();
}

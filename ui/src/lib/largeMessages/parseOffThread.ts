// JSON.parse of a large text on a worker thread: a plan's reply runs to tens
// of megabytes, which JSON.parse takes hundreds of milliseconds over, and
// meanwhile the window could neither paint nor take input.

// Below this many characters a parse takes a few milliseconds: done in place.
const IN_PLACE_CHARS = 1 << 20;

let worker: Worker | null = null;
let queue: Promise<unknown> = Promise.resolve();

function replyWorker(): Worker {
  worker ??= new Worker(new URL('./replyWorker.ts', import.meta.url), { type: 'module' });
  return worker;
}

function parseOnWorker(text: string): Promise<unknown> {
  return new Promise((resolve, reject) => {
    const w = replyWorker();
    w.onmessage = (event: MessageEvent<{ decoded?: unknown; failed?: string }>) => {
      if (event.data.failed !== undefined) reject(new SyntaxError(event.data.failed));
      else resolve(event.data.decoded);
    };
    w.onerror = (event) => {
      // A worker that cannot run (no worker support): parse in place instead.
      event.preventDefault();
      worker = null;
      w.terminate();
      try {
        resolve(JSON.parse(text));
      } catch (e) {
        reject(e instanceof Error ? e : new Error(String(e)));
      }
    };
    w.postMessage(text);
  });
}

/** `JSON.parse(text)`, on a worker when the text is large and workers exist. */
export function parseOffThread(text: string): Promise<unknown> {
  if (text.length < IN_PLACE_CHARS || typeof Worker === 'undefined') {
    return Promise.resolve().then(() => JSON.parse(text) as unknown);
  }
  // One parse at a time on the one worker, in the order asked.
  const next = queue.then(
    () => parseOnWorker(text),
    () => parseOnWorker(text),
  );
  queue = next.catch(() => undefined);
  return next;
}

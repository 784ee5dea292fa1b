// Large bridge replies decoded on a worker thread: a plan's reply runs to tens of megabytes, which
// JSON.parse takes hundreds of milliseconds over, and meanwhile the window could neither paint nor
// take input. The shell hands such an answer over by address (fetchLarge): the worker fetches it
// and parses it, and the page only receives the value.
import { decodeReply, type ReplyJob, type ReplyOutcome } from './replyJob';

// Below this many characters a parse takes a few milliseconds: done in place.
const IN_PLACE_CHARS = 1 << 20;

let worker: Worker | null = null;
let queue: Promise<unknown> = Promise.resolve();

function replyWorker(): Worker {
  worker ??= new Worker(new URL('./replyWorker.ts', import.meta.url), { type: 'module' });
  return worker;
}

function onWorker(job: ReplyJob): Promise<unknown> {
  return new Promise((resolve, reject) => {
    const w = replyWorker();
    w.onmessage = (event: MessageEvent<ReplyOutcome>) => {
      const outcome = event.data;
      if ('decoded' in outcome) resolve(outcome.decoded);
      else reject(outcome.syntax ? new SyntaxError(outcome.failed) : new Error(outcome.failed));
    };
    w.onerror = (event) => {
      // A worker that cannot run (no worker support): the job is done in place instead.
      event.preventDefault();
      worker = null;
      w.terminate();
      decodeReply(job).then(resolve, reject);
    };
    w.postMessage(job);
  });
}

function offThread(job: ReplyJob): Promise<unknown> {
  if (typeof Worker === 'undefined') return decodeReply(job);
  // One job at a time on the one worker, in the order asked.
  const next = queue.then(
    () => onWorker(job),
    () => onWorker(job),
  );
  queue = next.catch(() => undefined);
  return next;
}

/** `JSON.parse(text)`, on a worker when the text is large and workers exist. */
export function parseOffThread(text: string): Promise<unknown> {
  if (text.length < IN_PLACE_CHARS) return Promise.resolve().then(() => JSON.parse(text) as unknown);
  return offThread(text);
}

/** The JSON value of the answer the shell holds at `url`, fetched and parsed on a worker where one runs. */
export function fetchOffThread(url: string): Promise<unknown> {
  return offThread({ fetch: url });
}

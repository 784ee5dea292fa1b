// Decodes a large bridge reply off the window's thread and hands back the value: a reply text to
// parse, or the address of an answer the shell holds for the page, fetched and parsed here so the
// window's thread never holds its text.
import { decodeReply, type ReplyJob, type ReplyOutcome } from './replyJob';

self.onmessage = (event: MessageEvent<ReplyJob>) => {
  decodeReply(event.data).then(
    (decoded) => self.postMessage({ decoded } satisfies ReplyOutcome),
    (e: unknown) =>
      self.postMessage({
        failed: e instanceof Error ? e.message : String(e),
        syntax: e instanceof SyntaxError,
      } satisfies ReplyOutcome),
  );
};

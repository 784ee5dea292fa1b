// The one client of the native command bridge. The shell registers a script
// message handler with reply named "velmorada"; every call posts
// {cmd, args, fetchLarge: true} as JSON text (a large one posted in parts
// first, see postInParts.ts) and the reply is one JSON text,
// {"ok":true,"value":…} or {"ok":false,"error":"…"}; an answer of a megabyte
// or more comes as {"ok":true,"fetch":"velmorada://app/_answer/…"}, the
// address where the shell holds that reply text for this page, once (in gzip
// form when the response's type says application/gzip). A plan built with a
// holder of its lines ("holdLines": true) has each part's lines held in the
// shell, answered as their address (largeMessages/heldLines.ts), and a message
// with "heldArgs" names the arguments that are such addresses, which the shell
// replaces with the lines. A failure rejects with the bare error string so
// that every caller shows the command's own text.

import { heldLinesOf, holdLines, type LinesHolder } from './largeMessages/heldLines';
import { fetchOffThread, parseOffThread } from './largeMessages/parseOffThread';
import { messageInParts } from './largeMessages/postInParts';

type ReplyHandler = { postMessage(message: string): Promise<unknown> };

declare global {
  interface Window {
    webkit?: { messageHandlers?: { velmorada?: ReplyHandler } };
  }
}

export type CommandArgs = Record<string, unknown>;

function handler(): ReplyHandler | undefined {
  if (typeof window === 'undefined') return undefined;
  return window.webkit?.messageHandlers?.velmorada;
}

/** True when the page runs inside the native shell. */
export function hasBridge(): boolean {
  return handler() !== undefined;
}

type Reply = { ok: true; value?: unknown; fetch?: unknown } | { ok: false; error?: unknown };

function checkReply(decoded: unknown): Reply {
  if (decoded === null || typeof decoded !== 'object' || typeof (decoded as Reply).ok !== 'boolean') {
    throw 'Malformed reply from the native bridge';
  }
  return decoded as Reply;
}

// WebKit hands back what the native side replied with; the shell replies
// with JSON text, but accept an already-decoded object as well.
const parseReply = (raw: unknown): Reply => checkReply(typeof raw === 'string' ? JSON.parse(raw) : raw);
const parseReplyOffThread = async (raw: unknown): Promise<Reply> =>
  checkReply(typeof raw === 'string' ? await parseOffThread(raw) : raw);

async function call<T>(
  cmd: string,
  message: () => Promise<string> | string,
  parse: (raw: unknown) => Reply | Promise<Reply>,
): Promise<T> {
  const h = handler();
  if (!h) throw `Native bridge unavailable: cannot run ${cmd}`;
  let reply: Reply;
  try {
    reply = await parse(await h.postMessage(await message()));
    // A large answer is fetched and parsed off the window's thread, whichever call asked.
    if (reply.ok && typeof reply.fetch === 'string') reply = checkReply(await fetchOffThread(reply.fetch));
  } catch (e) {
    throw typeof e === 'string' ? e : e instanceof Error ? e.message : String(e);
  }
  if (reply.ok) return (reply.value ?? null) as T;
  const error = reply.error;
  throw typeof error === 'string' ? error : JSON.stringify(error ?? null);
}

/**
 * Invokes a native command (or a "plugin:group|command") with one argument
 * object. Resolves with the command's value, rejects with its error text.
 * `heldArgs` names arguments that are addresses of lines the shell holds.
 */
export function invoke<T = unknown>(cmd: string, args: CommandArgs = {}, heldArgs?: readonly string[]): Promise<T> {
  return call<T>(
    cmd,
    () => JSON.stringify({ cmd, args, fetchLarge: true, ...(heldArgs ? { heldArgs } : {}) }),
    parseReply,
  );
}

/**
 * `invoke` for a call whose arguments or answer run to megabytes (a plan of a
 * large file): the message is written in steps that let the window paint and
 * take input between them (and posted to the shell in parts when it is
 * large), and a large answer is parsed off the window's thread. The same
 * message, the same result; with `lines`, a plan whose parts' lines the shell
 * holds, each answered as its address, which `lines` then holds.
 */
export async function invokeInSteps<T = unknown>(cmd: string, args: CommandArgs, lines?: LinesHolder): Promise<T> {
  const message = { cmd, args, fetchLarge: true, ...(lines ? { holdLines: true } : {}) };
  const value = await call<T>(cmd, () => messageInParts(message), parseReplyOffThread);
  // Held before anything else sees the plan, so that no answer's lines stay in the shell unheld.
  if (lines && typeof value === 'object') holdLines(lines, heldLinesOf(value));
  return value;
}

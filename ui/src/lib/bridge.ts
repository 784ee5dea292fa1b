// The one client of the native command bridge. The shell registers a script
// message handler with reply named "velmorada"; every call posts
// {cmd, args} as JSON text and the reply is one JSON text,
// {"ok":true,"value":…} or {"ok":false,"error":"…"}. A failure rejects with
// the bare error string so that every caller shows the command's own text.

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

type Reply = { ok: true; value?: unknown } | { ok: false; error?: unknown };

function parseReply(raw: unknown): Reply {
  // WebKit hands back what the native side replied with; the shell replies
  // with JSON text, but accept an already-decoded object as well.
  const decoded: unknown = typeof raw === 'string' ? JSON.parse(raw) : raw;
  if (decoded === null || typeof decoded !== 'object' || typeof (decoded as Reply).ok !== 'boolean') {
    throw 'Malformed reply from the native bridge';
  }
  return decoded as Reply;
}

/**
 * Invokes a native command (or a "plugin:group|command") with one argument
 * object. Resolves with the command's value, rejects with its error text.
 */
export async function invoke<T = unknown>(cmd: string, args: CommandArgs = {}): Promise<T> {
  const h = handler();
  if (!h) throw `Native bridge unavailable: cannot run ${cmd}`;
  let reply: Reply;
  try {
    reply = parseReply(await h.postMessage(JSON.stringify({ cmd, args })));
  } catch (e) {
    throw typeof e === 'string' ? e : e instanceof Error ? e.message : String(e);
  }
  if (reply.ok) return (reply.value ?? null) as T;
  const error = reply.error;
  throw typeof error === 'string' ? error : JSON.stringify(error ?? null);
}

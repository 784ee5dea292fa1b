// The command bridge as the page sees it. This is the one place that defines it.
//
//   window.webkit.messageHandlers.velmorada.postMessage(text) -> Promise<string>
//
//   text:  JSON.stringify({cmd, args}); `cmd` is one of the program's commands ("verify_store")
//          or a plugin command ("plugin:store|load"); `args` is one JSON object ({} when none).
//   reply: one JSON text, '{"ok":true,"value":…}' or '{"ok":false,"error":"plain text"}'.
//
// The shell adds this script only to the top frame of its own origin (velmorada://app). The
// native handler itself lives in a script world of the shell's own that page scripts cannot
// reach; the shell's relay in that world carries each message across, so no other frame or
// origin can post to it. The page brings its own client on top of this object; the shell
// exposes nothing else.
(() => {
  'use strict';
  if (location.protocol !== 'velmorada:' || location.host !== 'app') return;
  if (window.webkit) return;

  const REQUEST = 'velmorada-bridge:request';
  const REPLY = 'velmorada-bridge:reply';
  const pending = new Map();
  let nextId = 1;

  // The relay's transport (see bridge_relay.js): "<id>:<text>" each way, "<id>!<error>" for a
  // failure; the texts are passed on as they are, never re-encoded.
  document.addEventListener(REPLY, (event) => {
    const detail = event.detail;
    if (typeof detail !== 'string') return;
    const mark = detail.search(/[:!]/);
    if (mark < 1) return;
    const id = Number(detail.slice(0, mark));
    const waiter = pending.get(id);
    if (!waiter) return;
    pending.delete(id);
    const text = detail.slice(mark + 1);
    if (detail[mark] === '!') waiter.reject(new Error(text));
    else waiter.resolve(text);
  });
  function postMessage(text) {
    return new Promise((resolve, reject) => {
      const id = nextId++;
      pending.set(id, { resolve, reject });
      document.dispatchEvent(new CustomEvent(REQUEST, { detail: `${id}:${String(text)}` }));
    });
  }
  const velmorada = Object.freeze({ postMessage });
  const messageHandlers = Object.freeze({ velmorada });
  Object.defineProperty(window, 'webkit', {
    value: Object.freeze({ messageHandlers }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();

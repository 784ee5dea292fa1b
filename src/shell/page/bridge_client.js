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

  document.addEventListener(REPLY, (event) => {
    let message;
    try {
      message = JSON.parse(event.detail);
    } catch {
      return;
    }
    const waiter = pending.get(message.id);
    if (!waiter) return;
    pending.delete(message.id);
    if (message.failed) waiter.reject(new Error(String(message.error)));
    else waiter.resolve(message.reply);
  });

  function postMessage(text) {
    return new Promise((resolve, reject) => {
      const id = nextId++;
      pending.set(id, { resolve, reject });
      document.dispatchEvent(new CustomEvent(REQUEST, { detail: JSON.stringify({ id, text }) }));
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

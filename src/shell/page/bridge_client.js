// The command bridge as the page sees it. This is the one place that defines it.
//
//   window.webkit.messageHandlers.velmorada.postMessage(text) -> Promise<string>
//
//   text:  JSON.stringify({cmd, args}); `cmd` is one of the program's commands ("verify_store")
//          or a plugin command ("plugin:store|load"); `args` is one JSON object ({} when none).
//   reply: one JSON text, '{"ok":true,"value":…}' or '{"ok":false,"error":"plain text"}'.
//          A message with "fetchLarge": true gets an answer of a megabyte or more as
//          '{"ok":true,"fetch":"velmorada://app/_answer/<32 hex>"}' instead: one GET of that address
//          by this page gives the reply text, once (the shell's held_answers.hpp); in gzip form
//          when the response's type is application/gzip.
//   large: a message too large to post as one text can be posted in parts: POST the first part
//          to velmorada://app/_post/, whose reply is the address to POST the other parts to, in
//          order; then post the message '{"posted":"<that address>"}', which stands for the
//          whole text, once.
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

  const REQUEST_ID = 'velmorada-bridge:request-id';
  const REQUEST = 'velmorada-bridge:request';
  const REPLY = 'velmorada-bridge:reply';
  const FAILED = 'velmorada-bridge:failed';
  let nextId = 1;

  // The relay's transport (see bridge_relay.js): the request's id, then its text, each in an
  // event; the reply's text in an event of its own. The texts are passed on as they are.
  function postMessage(text) {
    return new Promise((resolve, reject) => {
      const id = nextId++;
      const settle = (event, ok) => {
        document.removeEventListener(`${REPLY}:${id}`, onReply);
        document.removeEventListener(`${FAILED}:${id}`, onFailed);
        const detail = typeof event.detail === 'string' ? event.detail : '';
        if (ok) resolve(detail);
        else reject(new Error(detail));
      };
      const onReply = (event) => settle(event, true);
      const onFailed = (event) => settle(event, false);
      document.addEventListener(`${REPLY}:${id}`, onReply);
      document.addEventListener(`${FAILED}:${id}`, onFailed);
      document.dispatchEvent(new CustomEvent(REQUEST_ID, { detail: id }));
      document.dispatchEvent(new CustomEvent(REQUEST, { detail: String(text) }));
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

// Runs in the shell's own script world of the top frame, where the native handler "velmorada"
// is registered: carries the page's bridge messages to it and its replies back (see
// bridge_client.js for the contract). Page scripts share the document with this world but not
// its objects, so they can neither replace nor imitate the relay.
(() => {
  'use strict';
  if (location.protocol !== 'velmorada:' || location.host !== 'app') return;
  const handler = window.webkit.messageHandlers.velmorada;
  const REQUEST_ID = 'velmorada-bridge:request-id';
  const REQUEST = 'velmorada-bridge:request';
  const REPLY = 'velmorada-bridge:reply';
  const FAILED = 'velmorada-bridge:failed';

  // The texts cross between the worlds as they are: an event's text detail is shared, not copied,
  // where re-encoding it as JSON (or joining it with anything) would copy every byte of a large
  // plan again. A request is two events in a row: its id, then its message text. The reply comes
  // back as the text alone, in an event named after the request ("…:reply:<id>", or
  // "…:failed:<id>" with the error text).
  let nextId = null;
  function answer(id, ok, text) {
    document.dispatchEvent(new CustomEvent(`${ok ? REPLY : FAILED}:${id}`, { detail: text }));
  }
  document.addEventListener(REQUEST_ID, (event) => {
    nextId = typeof event.detail === 'number' && Number.isSafeInteger(event.detail) ? event.detail : null;
  });
  document.addEventListener(REQUEST, (event) => {
    const id = nextId;
    nextId = null;
    if (id === null || typeof event.detail !== 'string') return;
    handler.postMessage(event.detail).then(
      (reply) => answer(id, true, String(reply)),
      (error) => answer(id, false, String(error && error.message ? error.message : error)),
    );
  });
})();

// Runs in the shell's own script world of the top frame, where the native handler "velmorada"
// is registered: carries the page's bridge messages to it and its replies back (see
// bridge_client.js for the contract). Page scripts share the document with this world but not
// its objects, so they can neither replace nor imitate the relay.
(() => {
  'use strict';
  if (location.protocol !== 'velmorada:' || location.host !== 'app') return;
  const handler = window.webkit.messageHandlers.velmorada;
  const REQUEST = 'velmorada-bridge:request';
  const REPLY = 'velmorada-bridge:reply';

  // The texts cross between the worlds as they are: an event's text detail is shared, not copied,
  // where re-encoding it as JSON would escape and parse again every byte of a large plan.
  //   request: "<id>:<message text>"   reply: "<id>:<reply text>" or "<id>!<error text>"
  function answer(id, ok, text) {
    document.dispatchEvent(new CustomEvent(REPLY, { detail: `${id}${ok ? ':' : '!'}${text}` }));
  }
  document.addEventListener(REQUEST, (event) => {
    const detail = event.detail;
    if (typeof detail !== 'string') return;
    const colon = detail.indexOf(':');
    if (colon < 1 || colon > 15 || !/^[0-9]+$/.test(detail.slice(0, colon))) return;
    const id = detail.slice(0, colon);
    handler.postMessage(detail.slice(colon + 1)).then(
      (reply) => answer(id, true, String(reply)),
      (error) => answer(id, false, String(error && error.message ? error.message : error)),
    );
  });
})();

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

  function answer(message) {
    document.dispatchEvent(new CustomEvent(REPLY, { detail: JSON.stringify(message) }));
  }

  document.addEventListener(REQUEST, (event) => {
    let request;
    try {
      request = JSON.parse(event.detail);
    } catch {
      return;
    }
    if (typeof request !== 'object' || request === null || typeof request.id !== 'number') return;
    const id = request.id;
    handler.postMessage(request.text).then(
      (reply) => answer({ id, reply }),
      (error) => answer({ id, failed: true, error: String(error && error.message ? error.message : error) }),
    );
  });
})();

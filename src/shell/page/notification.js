// The notification plugin's page script: the page's `Notification` shows desktop notifications
// through "plugin:notification|…" over the command bridge. The permission starts as "default"
// and becomes what the plugin answers to a request (always "granted").
(() => {
  'use strict';
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.velmorada;
  if (!handler) return;

  async function invoke(cmd, args) {
    const reply = JSON.parse(await handler.postMessage(JSON.stringify({ cmd, args })));
    if (!reply.ok) throw reply.error;
    return reply.value;
  }

  let permission = 'default';

  class Notification extends EventTarget {
    constructor(title, options = {}) {
      super();
      this.title = String(title);
      this.body = options && options.body != null ? String(options.body) : '';
      this.onclick = null;
      this.onclose = null;
      this.onerror = null;
      this.onshow = null;
      invoke('plugin:notification|notify', { options: { title: this.title, body: this.body } }).then(
        () => {
          const event = new Event('show');
          this.dispatchEvent(event);
          if (typeof this.onshow === 'function') this.onshow(event);
        },
        (error) => {
          console.warn('[notification] not shown:', error);
          const event = new Event('error');
          this.dispatchEvent(event);
          if (typeof this.onerror === 'function') this.onerror(event);
        },
      );
    }

    static get permission() {
      return permission;
    }

    static async requestPermission(callback) {
      permission = await invoke('plugin:notification|request_permission', {});
      if (typeof callback === 'function') callback(permission);
      return permission;
    }

    close() {}
  }

  Object.defineProperty(window, 'Notification', { value: Notification, configurable: true, writable: true });
})();

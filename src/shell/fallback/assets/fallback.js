// Shown when the executable was built without the web interface (-DVELMORADA_PLACEHOLDER_UI=ON):
// says so, and reports the version the shell answers over the command bridge.
const root = document.getElementById('root');

const main = document.createElement('main');
const icon = document.createElement('img');
icon.src = '/velmorada.svg';
icon.width = 64;
icon.height = 64;
icon.alt = '';
const heading = document.createElement('h1');
heading.textContent = 'Velmorada';
const note = document.createElement('p');
note.innerHTML = 'This build carries no interface. Configure it without <code>-DVELMORADA_PLACEHOLDER_UI=ON</code> to build one in.';
const version = document.createElement('p');
version.id = 'version';
main.append(icon, heading, note, version);
root.append(main);

async function invoke(cmd, args = {}) {
  const reply = JSON.parse(await window.webkit.messageHandlers.velmorada.postMessage(JSON.stringify({ cmd, args })));
  if (!reply.ok) throw reply.error;
  return reply.value;
}

if (window.webkit?.messageHandlers?.velmorada) {
  invoke('plugin:app|version').then(
    (v) => {
      version.textContent = `Version ${v}`;
    },
    (e) => {
      version.textContent = String(e);
    },
  );
} else {
  version.textContent = 'The command bridge is not available in this browser.';
}

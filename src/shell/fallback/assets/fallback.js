// Shown when the executable was built without the web interface (ui/dist missing at build time):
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
note.innerHTML = 'This build carries no interface. Build it with <code>npm run build</code> in <code>ui/</code>, then rebuild the program.';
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

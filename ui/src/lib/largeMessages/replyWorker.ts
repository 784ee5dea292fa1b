// Parses a large bridge reply off the window's thread and hands back the value.
self.onmessage = (event: MessageEvent<string>) => {
  let decoded: unknown;
  try {
    decoded = JSON.parse(event.data);
  } catch (e) {
    self.postMessage({ failed: e instanceof Error ? e.message : String(e) });
    return;
  }
  self.postMessage({ decoded });
};

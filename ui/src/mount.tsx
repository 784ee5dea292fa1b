import { createRoot } from 'react-dom/client';
import { flushSync } from 'react-dom';
import { App } from './App';

const root = createRoot(document.getElementById('root')!);
// Render synchronously so the start-up card is in the document before the
// first frame, not one scheduler turn later.
flushSync(() => root.render(<App />));

// The page's entry, kept small: it sends the start-up reads over the bridge
// as soon as it has been read. The interface itself (mount.tsx) is the page's
// second script, so the native side answers while the web view is still
// reading that much larger one.
import { beginStartup } from './state/startup';
import './index.css';

beginStartup();

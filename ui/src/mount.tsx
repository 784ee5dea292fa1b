import { createRoot } from 'react-dom/client';
import { flushSync } from 'react-dom';
import { App } from './App';

((window as unknown as { __t?: Record<string, number> }).__t ??= {})['main module runs'] ??= performance.timeOrigin + performance.now();
const root = createRoot(document.getElementById('root')!);
// Render synchronously so the start-up card is in the document before the
// first frame, not one scheduler turn later.
flushSync(() => root.render(<App />));
((window as unknown as { __t?: Record<string, number> }).__t ??= {})['first render done'] ??= performance.timeOrigin + performance.now();
requestAnimationFrame(() => { ((window as unknown as { __t?: Record<string, number> }).__t ??= {})['frame after first render'] ??= performance.timeOrigin + performance.now(); });
setTimeout(() => {
  const t = ((window as unknown as { __t?: Record<string, number> }).__t ??= {});
  t['origin'] = performance.timeOrigin;
  for (const e of performance.getEntriesByType('resource') as PerformanceResourceTiming[]) {
    const n = e.name.split('/').pop() ?? '';
    t['res ' + n + ' start'] = performance.timeOrigin + e.startTime;
    t['res ' + n + ' end'] = performance.timeOrigin + e.responseEnd;
  }
  for (const e of performance.getEntriesByType('paint')) t[e.name] = performance.timeOrigin + e.startTime;
  const nav = performance.getEntriesByType('navigation')[0] as PerformanceNavigationTiming | undefined;
  if (nav) { t['nav responseEnd'] = performance.timeOrigin + nav.responseEnd; t['DOMContentLoaded'] = performance.timeOrigin + nav.domContentLoadedEventStart; t['load'] = performance.timeOrigin + nav.loadEventStart; }
  void window.webkit?.messageHandlers?.velmorada?.postMessage(JSON.stringify({ cmd: 'timing_marks', args: t }));
}, 2500);

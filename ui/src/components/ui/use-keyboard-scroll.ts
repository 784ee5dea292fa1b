import { useCallback, useRef } from 'react';

/**
 * A ref for a box that scrolls: while its content overflows it takes a place in the tab order, so
 * the keyboard can scroll it (a box with no control inside cannot be reached otherwise); once the
 * content fits it leaves the tab order again.
 */
export function useKeyboardScroll<T extends HTMLElement>(): (el: T | null) => void {
  const observer = useRef<ResizeObserver | null>(null);
  return useCallback((el: T | null) => {
    observer.current?.disconnect();
    observer.current = null;
    if (!el) return;
    const update = () => {
      const overflows = el.scrollWidth > el.clientWidth || el.scrollHeight > el.clientHeight;
      if (overflows) el.tabIndex = 0;
      else el.removeAttribute('tabindex');
    };
    observer.current = new ResizeObserver(update);
    observer.current.observe(el);
    for (const child of el.children) observer.current.observe(child);
    update();
  }, []);
}

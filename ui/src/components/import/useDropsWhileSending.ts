import { useEffect } from 'react';

/**
 * While a plan is being sent, a file dropped anywhere on the window goes to `onFile`, which turns
 * it away with why, and not to the web view, which would try to open it in place of the app.
 */
export function useDropsWhileSending(sending: boolean, onFile: (file: File) => void): void {
  useEffect(() => {
    if (!sending) return;
    const over = (e: DragEvent) => e.preventDefault();
    const drop = (e: DragEvent) => {
      e.preventDefault();
      const file = e.dataTransfer?.files[0];
      if (file) onFile(file);
    };
    window.addEventListener('dragover', over);
    window.addEventListener('drop', drop);
    return () => {
      window.removeEventListener('dragover', over);
      window.removeEventListener('drop', drop);
    };
  }, [sending, onFile]);
}

import type { ReactNode } from 'react';

/** The connect screens' full-window dotted background, the main landmark of those screens. */
export function AuthBackdrop({ children }: { children: ReactNode }) {
  return (
    <main
      className="flex h-full w-full items-center justify-center overflow-auto border-t bg-background"
      style={{
        backgroundImage: 'radial-gradient(var(--border) 1px, transparent 1px)',
        backgroundSize: '22px 22px',
      }}
    >
      {children}
    </main>
  );
}

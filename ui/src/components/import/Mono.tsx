import type { ReactNode } from 'react';

/** Code-style text inside alerts and notes. */
export function Mono({ children }: { children: ReactNode }) {
  return <code className="rounded bg-muted px-1 py-px font-mono text-[12px]">{children}</code>;
}

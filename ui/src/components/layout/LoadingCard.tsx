import { Loader2 } from 'lucide-react';
import type { CSSProperties } from 'react';
import { cn } from '@/lib/utils';

const COLUMNS = 64;

/** Deterministic pseudo-random value in [0, 1) for an index. */
export function beamRandom(n: number): number {
  const x = Math.sin(n * 127.1 + 311.7) * 43758.5453;
  return x - Math.floor(x);
}

export interface Beam {
  column: number;
  durationS: number;
  delayS: number;
  lengthPx: number;
  widthPx: number;
  opacity: number;
}

const lerp = (a: number, b: number, t: number) => a + (b - a) * t;

/** Which columns carry a falling beam, and how each one falls. */
export function computeBeams(): Beam[] {
  const beams: Beam[] = [];
  for (let t = 0; t < COLUMNS; t++) {
    if (beamRandom(t + 7) >= 0.3) continue;
    const i = t + 1;
    const fast = beamRandom(i + 91) < 0.3;
    beams.push({
      column: t,
      durationS: fast ? lerp(1.2, 3.2, beamRandom(i)) : lerp(6, 14, beamRandom(i)),
      delayS: lerp(0, 9, beamRandom(i + 13)),
      lengthPx: Math.round(lerp(24, 84, beamRandom(i + 29))),
      widthPx: Math.round(lerp(3, 7, beamRandom(i + 53))),
      opacity: fast ? lerp(0.8, 1, beamRandom(i + 71)) : lerp(0.35, 0.9, beamRandom(i + 71)),
    });
  }
  return beams;
}

// Computed once: the card must paint in the first frame.
const BEAMS_BY_COLUMN = new Map(computeBeams().map((b) => [b.column, b]));
const COLUMN_INDEXES = Array.from({ length: COLUMNS }, (_, t) => t);

function BeamBackground() {
  return (
    <div
      aria-hidden
      className="absolute inset-0 overflow-hidden bg-gradient-to-b from-neutral-100 to-neutral-300 dark:from-neutral-950 dark:to-neutral-900"
    >
      <div className="absolute inset-x-0 bottom-0 h-1/2 bg-[radial-gradient(ellipse_at_bottom,rgba(255,255,255,0.55),transparent_70%)] dark:bg-[radial-gradient(ellipse_at_bottom,rgba(255,255,255,0.08),transparent_70%)]" />
      <div className="absolute inset-y-0 left-1/2 flex h-full w-[140%] -translate-x-1/2 skew-x-[-12deg] justify-center">
        {COLUMN_INDEXES.map((t) => {
          const beam = BEAMS_BY_COLUMN.get(t);
          return (
            <div key={t} className="relative h-full flex-1">
              <div className="absolute inset-y-0 left-1/2 w-px bg-neutral-900/[0.06] dark:bg-white/[0.05]" />
              {beam && (
                <div
                  className="ab-beam absolute top-0 left-1/2 h-full"
                  style={
                    {
                      width: `${beam.widthPx}px`,
                      '--opacity': beam.opacity,
                      opacity: 0,
                      animation: `meteor ${beam.durationS}s ease-in-out ${beam.delayS}s infinite`,
                      background: `linear-gradient(to bottom, transparent calc(100% - ${beam.lengthPx}px), currentColor)`,
                    } as CSSProperties
                  }
                />
              )}
            </div>
          );
        })}
      </div>
    </div>
  );
}

/** Full-window start-up card shown until the stored stores have been read. */
export function LoadingCard({ dark }: { dark: boolean }) {
  return (
    <div
      data-testid="loading-card"
      className={cn('fixed inset-0 z-[100] grayscale text-neutral-500 dark:text-neutral-300', dark && 'dark')}
    >
      <BeamBackground />
      <div className="absolute inset-0 flex items-center justify-center">
        <div className="flex items-center gap-3 rounded-xl bg-white/60 px-5 py-3.5 text-neutral-800 shadow-sm ring-1 ring-black/5 backdrop-blur-md dark:bg-neutral-900/60 dark:text-neutral-100 dark:ring-white/10">
          <Loader2 className="size-4 animate-spin" />
          <span className="text-[13px] font-medium">Loading…</span>
        </div>
      </div>
    </div>
  );
}

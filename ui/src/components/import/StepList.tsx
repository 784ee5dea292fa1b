import { ArrowRight } from 'lucide-react';
import type { PlannedStep } from '@/lib/import/steps';
import { localised, s } from '@/lib/import/text';

/** What Apply will run, in order: each bulk step with its number of lines. */
export function StepList({ steps }: { steps: PlannedStep[] }) {
  if (steps.length === 0) return null;
  return (
    <ol
      className="flex flex-wrap items-center gap-x-2 gap-y-1 text-xs text-muted-foreground"
      data-testid="import-steps"
    >
      {steps.map((step, i) => (
        <li key={step.label} className="flex items-center gap-2">
          {i > 0 && <ArrowRight className="size-3" aria-hidden />}
          <span>
            <span className="font-medium text-foreground">
              {i + 1}. {step.label}
            </span>{' '}
            · {localised(step.lineCount)} line{s(step.lineCount)}
          </span>
        </li>
      ))}
      {steps.length > 1 && <li className="basis-full">Each step starts once the one before it has completed.</li>}
    </ol>
  );
}

// The alerts of a plan review: safety warnings, edits the plan will not write,
// unmatched metafield columns, failed coercions. Each shows a few items and opens to all of them, so the
// user can see everything the plan leaves out before anything is written.
import { AlertTriangle, Info, XCircle } from 'lucide-react';
import { useState, type ReactNode } from 'react';
import { Alert, AlertDescription } from '@/components/ui/alert';
import { localised, s } from '@/lib/import/text';
import { cn } from '@/lib/utils';

export const AMBER_ALERT =
  'border-amber-500/40 bg-amber-50 text-amber-900 dark:border-amber-400/30 dark:bg-amber-950/40 dark:text-amber-200';

function BulletList({ items, first, testId }: { items: string[]; first: number; testId: string }) {
  const [all, setAll] = useState(false);
  const shown = all ? items : items.slice(0, first);
  const more = items.length - first;
  return (
    <ul className="ml-4 list-disc space-y-0.5 break-words" data-testid={testId}>
      {shown.map((text, i) => (
        <li key={i}>{text}</li>
      ))}
      {more > 0 && (
        <li className="list-none">
          <button type="button" className="underline-offset-2 hover:underline" onClick={() => setAll(!all)}>
            {all ? 'show fewer' : `…and ${localised(more)} more`}
          </button>
        </li>
      )}
    </ul>
  );
}

export function GuardWarnings({ warnings }: { warnings: string[] }) {
  if (warnings.length === 0) return null;
  return (
    <Alert className={AMBER_ALERT} data-testid="import-guard-warnings">
      <Info />
      <AlertDescription className="text-inherit">
        <div>
          <b>{localised(warnings.length)}</b> safety warning{s(warnings.length)}:
        </div>
        <BulletList items={warnings} first={8} testId="guard-warning-list" />
      </AlertDescription>
    </Alert>
  );
}

/** What the plan leaves as the store has it although the file holds something else there. */
export function NotWritten({ notices }: { notices: string[] }) {
  if (notices.length === 0) return null;
  return (
    <Alert className={AMBER_ALERT} data-testid="import-plan-notices">
      <AlertTriangle />
      <AlertDescription className="text-inherit">
        <div>
          <b>{localised(notices.length)}</b> edit{s(notices.length)} in the file will not be written:
        </div>
        <BulletList items={notices} first={8} testId="plan-notice-list" />
      </AlertDescription>
    </Alert>
  );
}

export function UnknownMetafields({ names, owner }: { names: string[]; owner: string }) {
  const [all, setAll] = useState(false);
  if (names.length === 0) return null;
  const shown = all ? names : names.slice(0, 5);
  return (
    <Alert data-testid="import-unknown-metafields">
      <AlertTriangle />
      <AlertDescription className="block">
        <b>{localised(names.length)}</b> metafield column{s(names.length)} in the CSV don't match any live {owner}{' '}
        definition (probably deleted or belongs to a different store). Those cells will be skipped:{' '}
        <span className="font-mono text-[12px] break-all">{shown.join(', ')}</span>
        {names.length > 5 && (
          <button
            type="button"
            className="ml-1"
            onClick={() => setAll(!all)}
            aria-label={all ? 'show fewer' : 'show all'}
          >
            {all ? ' ‹' : '…'}
          </button>
        )}
      </AlertDescription>
    </Alert>
  );
}

export function CoercionErrors({ errors }: { errors: string[] }) {
  if (errors.length === 0) return null;
  return (
    <Alert variant="destructive" data-testid="import-coercion-errors">
      <XCircle />
      <AlertDescription>
        <div>
          <b>{localised(errors.length)}</b> cell{s(errors.length)} failed type coercion and will be skipped. Fix the CSV
          and re-upload to push them too. First few:
        </div>
        <BulletList items={errors} first={8} testId="coercion-error-list" />
      </AlertDescription>
    </Alert>
  );
}

export function ErrorAlert({ children, testId }: { children: ReactNode; testId: string }) {
  return (
    <Alert variant="destructive" data-testid={testId}>
      <XCircle />
      <AlertDescription className={cn('block break-words whitespace-pre-wrap')}>{children}</AlertDescription>
    </Alert>
  );
}

/** "Token is missing the {scope} scope" and why it matters. */
export function ScopeAlert({ scope, children, testId }: { scope: string; children: ReactNode; testId: string }) {
  return (
    <Alert variant="destructive" data-testid={testId}>
      <AlertTriangle />
      <div className="col-start-2 font-medium">
        Token is missing the <code className="font-mono text-[12px]">{scope}</code> scope
      </div>
      <AlertDescription className="block">{children}</AlertDescription>
    </Alert>
  );
}

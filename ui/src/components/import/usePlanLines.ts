// The lines of the plans a screen builds, which the shell holds while the screen shows their plan
// (largeMessages/heldLines.ts). A plan replaced by a newer one, or left behind with the screen,
// lets go of its lines; an Apply, a queued step or an operation's kept lines hold their own.
import { useEffect, useState } from 'react';
import {
  closeLinesHolder,
  heldLinesOf,
  letGoLines,
  newLinesHolder,
  type LinesHolder,
} from '@/lib/largeMessages/heldLines';

/** The holder of the screen's plans, open while the screen is shown. */
export function usePlanLinesHolder(): LinesHolder {
  const [holder] = useState(newLinesHolder);
  useEffect(() => {
    holder.open = true;
    return () => closeLinesHolder(holder);
  }, [holder]);
  return holder;
}

/** Of what `holder` holds, only the lines of `plan`, the one shown, stay held. */
export function useShownPlanLines(holder: LinesHolder, plan: object | null): void {
  useEffect(() => {
    letGoLines(holder, heldLinesOf(plan));
  }, [holder, plan]);
}

// The export screen's calls to the store: the dry run, the image-count probe and the export's start.
// Each is a mutation of the screen, so only the last call's answer reaches it, and none after the
// screen is gone.
import { useMutation } from '@tanstack/react-query';
import { useEffect, useRef, useState } from 'react';
import { useNavigate } from '@tanstack/react-router';
import { probeMaxImageCount, searchProducts, startBulkExport, type StoreAuth } from '@/lib/commands';
import { errorText } from '@/lib/errors';
import { buildProductsBulkQuery } from '@/lib/exportColumns/bulkQuery';
import type { ExportColumn } from '@/lib/exportColumns/types';
import type { StoreRef } from '@/lib/queries';
import { useJobActions } from '@/state/jobList';
import { clampSlots, effectiveColumns } from './exportRules';
import type { Answer } from './PreviewArea';

export interface DryRunInput {
  query: string;
  first: number;
  includeVariants: boolean;
  includeVariantMetafields: boolean;
}

/**
 * The dry run: only the latest run's answer is shown, and a run for the store that was current is
 * dropped once another store is, while the last answer stays on the screen until the next run.
 */
export function useDryRun(store: StoreRef) {
  const [answer, setAnswer] = useState<Answer | null>(null);
  const { mutate, reset, isPending } = useMutation({
    mutationFn: (input: DryRunInput) => searchProducts(store, input),
  });
  useStoreLeft(store, reset);
  // Callbacks given per call are heard for the latest call only, and not after a reset.
  const run = (input: DryRunInput) =>
    mutate(input, {
      onSuccess: (products) => setAnswer({ products }),
      onError: (e) => setAnswer({ error: errorText(e) }),
    });
  const clearFailure = () => setAnswer((a) => (a && 'error' in a ? null : a));
  return { answer, pending: isPending, run, clearFailure };
}

/** Calls `left` when the screen moves on to another store (or goes). */
function useStoreLeft(store: StoreRef, left: () => void) {
  const leftRef = useRef(left);
  useEffect(() => {
    leftRef.current = left;
  });
  useEffect(() => () => leftRef.current(), [store.id]);
}

/**
 * The image columns' switch: turned on, it asks for the most images any product of the filter has,
 * which sizes the image columns (one when the probe fails, unless a size was chosen already).
 */
export function useImageProbe(
  store: StoreRef,
  setImagesOn: (on: boolean) => void,
  setImageSlots: (update: (slots: number) => number) => void,
) {
  const probe = useMutation({
    mutationFn: (filter: string) => probeMaxImageCount(store, filter),
    onError: (e) => console.warn('Image probe failed; leaving image count manual:', e),
  });
  useStoreLeft(store, probe.reset);
  const toggle = (on: boolean, filter: string) => {
    setImagesOn(on);
    // Turning the images off drops a probe still running; turning them on asks anew.
    probe.reset();
    if (!on) return;
    probe.mutate(filter, {
      onSuccess: (max) => setImageSlots(() => clampSlots(max)),
      onError: () => setImageSlots((n) => (n > 0 ? n : 1)),
    });
  };
  return { toggle, probing: probe.isPending, probeError: probe.isError ? errorText(probe.error) : null };
}

export interface ExportInput {
  selected: string[];
  imageKeys: string[];
  catalogue: ExportColumn[];
  searchText: string;
  includeVariants: boolean;
  rowHash: boolean;
}

/** Starts the bulk export of the chosen columns, then shows it in the history. */
export function useStartExport(store: StoreAuth) {
  const { fetchBulkOperations } = useJobActions();
  const navigate = useNavigate();
  return useMutation({
    mutationFn: async ({ selected, imageKeys, catalogue, searchText, includeVariants, rowHash }: ExportInput) => {
      const effective = effectiveColumns(selected, imageKeys);
      const built = buildProductsBulkQuery(effective, catalogue, searchText, includeVariants);
      console.log('[ExportPage] startBulkExport', {
        includeVariants,
        selectedColumns: selected,
        effectiveColumns: effective,
        columnNames: built.columnNames,
        shopifyQuery: built.shopifyQuery,
      });
      await startBulkExport(store, {
        shopifyQuery: built.shopifyQuery,
        columns: built.columnNames,
        includeVariants,
        includeRowHash: rowHash,
      });
      await fetchBulkOperations();
    },
    onSuccess: () => void navigate({ to: '/history' }),
    onError: (e) => console.error('[ExportPage] startBulkExport failed:', errorText(e)),
  });
}

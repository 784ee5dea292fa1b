import { useQuery } from '@tanstack/react-query';
import { useMemo } from 'react';
import { hasMetaobjectReferences, withLabels, type LabelMap } from '@/lib/exportColumns/previewLabels';
import type { PreviewRow } from '@/lib/exportColumns/types';
import { metaobjectLabelsQuery } from '@/lib/queries';
import type { StoreRecord } from '@/lib/storeRecord';
import { previewRows } from './exportRules';
import type { Answer } from './PreviewArea';

const NO_LABELS: LabelMap = new Map();

/**
 * The store's metaobject labels, asked for once a preview holds a metaobject
 * reference and then kept in the query cache for the store. Until they have
 * come (or when they cannot be read) references show as ids.
 */
export function usePreviewLabels(store: StoreRecord, rows: readonly PreviewRow[]): LabelMap {
  return useQuery(metaobjectLabelsQuery(store, hasMetaobjectReferences(rows))).data ?? NO_LABELS;
}

/** The last dry run's rows, with every metaobject reference read as its label. */
export function usePreviewRows(store: StoreRecord, answer: Answer | null, includeVariants: boolean) {
  const products = answer && 'products' in answer ? answer.products : null;
  const plainRows = useMemo(
    () => (products ? previewRows(products, includeVariants) : []),
    [products, includeVariants],
  );
  const labels = usePreviewLabels(store, plainRows);
  return useMemo(() => withLabels(plainRows, labels), [plainRows, labels]);
}

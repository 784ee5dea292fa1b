import { useQuery } from '@tanstack/react-query';
import { hasMetaobjectReferences, type LabelMap } from '@/lib/exportColumns/previewLabels';
import type { PreviewRow } from '@/lib/exportColumns/types';
import { metaobjectLabelsQuery } from '@/lib/queries';
import type { StoreRecord } from '@/lib/storeRecord';

const NO_LABELS: LabelMap = new Map();

/**
 * The store's metaobject labels, asked for once a preview holds a metaobject
 * reference and then kept in the query cache for the store. Until they have
 * come (or when they cannot be read) references show as ids.
 */
export function usePreviewLabels(store: StoreRecord, rows: readonly PreviewRow[]): LabelMap {
  return useQuery(metaobjectLabelsQuery(store, hasMetaobjectReferences(rows))).data ?? NO_LABELS;
}

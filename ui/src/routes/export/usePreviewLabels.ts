import { useQuery } from '@tanstack/react-query';
import { hasMetaobjectReferences, labelMap, type LabelMap } from '@/lib/exportColumns/previewLabels';
import type { PreviewRow } from '@/lib/exportColumns/types';
import { fetchLiveMetaobjectLabels } from '@/lib/lookups/metaobjectCache';
import type { StoreRecord } from '@/lib/storeRecord';

const NO_LABELS: LabelMap = new Map();

/**
 * The store's metaobject labels, asked for once a preview holds a metaobject
 * reference and then kept in the query cache for the store. Until they have
 * come (or when they cannot be read) references show as ids.
 */
export function usePreviewLabels(store: StoreRecord, rows: readonly PreviewRow[]): LabelMap {
  const needed = hasMetaobjectReferences(rows);
  // eslint-disable-next-line @tanstack/query/exhaustive-deps -- the id names the store; the token stays out of the key
  const query = useQuery({
    queryKey: ['store', store.id, 'metaobject-labels'],
    queryFn: async () => labelMap(await fetchLiveMetaobjectLabels({ domain: store.domain, token: store.token })),
    enabled: needed,
    staleTime: Infinity,
  });
  return query.data ?? NO_LABELS;
}

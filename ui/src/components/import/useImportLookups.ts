import { useEffect, useState } from 'react';
import { errorText } from '@/lib/errors';
import { fetchAccessScopes } from '@/lib/lookups/accessScopes';
import { fetchLiveMetaobjectLabels } from '@/lib/lookups/metaobjectCache';
import type { MetaobjectLabelRow } from '@/lib/models';

export interface ImportLookups {
  labels: MetaobjectLabelRow[];
  labelsLoading: boolean;
  labelsError: string | null;
  /** Metaobject types whose labels could not be fetched: references to them cannot be resolved. */
  failedTypes: string[];
  readMetaobjectsMissing: boolean;
  writeProductsMissing: boolean;
}

const EMPTY: MetaobjectLabelRow[] = [];

/**
 * The token's scopes, then every metaobject label of the store, gathered once
 * per store and token: the screen is mounted afresh for every store, so one
 * store's labels never resolve another's references. Answers for a token no
 * longer shown change nothing.
 */
export function useImportLookups(domain: string, token: string): ImportLookups {
  const [state, setState] = useState<ImportLookups>({
    labels: EMPTY,
    labelsLoading: true,
    labelsError: null,
    failedTypes: [],
    readMetaobjectsMissing: false,
    writeProductsMissing: false,
  });

  useEffect(() => {
    let live = true;
    setState((s) => ({ ...s, labelsLoading: true, labelsError: null }));
    void (async () => {
      try {
        const scopes = await fetchAccessScopes({ domain, token });
        if (live) {
          setState((s) => ({
            ...s,
            readMetaobjectsMissing: !scopes.includes('read_metaobjects'),
            writeProductsMissing: !scopes.includes('write_products'),
          }));
        }
      } catch {
        // Without an answer the warnings stay as they were.
      }
      const failedTypes: string[] = [];
      try {
        const labels = await fetchLiveMetaobjectLabels({ domain, token }, (type) => failedTypes.push(type));
        if (live) setState((s) => ({ ...s, labels, failedTypes, labelsLoading: false }));
      } catch (e) {
        if (live) setState((s) => ({ ...s, labelsError: errorText(e), labelsLoading: false }));
      }
    })();
    return () => {
      live = false;
    };
  }, [domain, token]);

  return state;
}

// Every metaobject label of the store, gathered fresh for the import planners, which turn labels in
// a CSV back into metaobject references.
import { fetchMetaobjects, listMetaobjectDefinitions, type StoreAuth } from '@/lib/commands';
import type { MetaobjectLabelRow } from '@/lib/models';

/**
 * Lists the definitions, then fetches each definition's entries one after another (never in
 * parallel: each fetch pages through a whole type). A definition whose fetch fails is skipped with
 * a warning; only a failed listing fails the call. Nothing is merged: two entries with the same
 * label both stay, since what an ambiguous label means is the planner's decision.
 */
export async function fetchLiveMetaobjectLabels(auth: StoreAuth): Promise<MetaobjectLabelRow[]> {
  const definitions = await listMetaobjectDefinitions(auth);
  const rows: MetaobjectLabelRow[] = [];
  for (const definition of definitions) {
    try {
      const entries = await fetchMetaobjects(auth, definition.type);
      for (const entry of entries) rows.push({ gid: entry.id, displayName: entry.displayName, handle: entry.handle });
    } catch (e) {
      console.warn(`[metaobjectCache] live fetch failed for type ${definition.type}; skipping`, e);
    }
  }
  return rows;
}

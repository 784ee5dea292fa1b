// One plan build of the collections import: the product handles of the
// memberships (asked once for the file and store), then the plan. A failed
// handle lookup fails the build: a membership is never written without the
// products the store could not be asked about. So does a failed read of the
// store's members of the file's collections: the plan would otherwise take an
// unread collection for an empty one and add every product again.
import {
  buildCollectionImportPlan,
  readCollectionMembers,
  resolveFilledColumns,
  resolveProductHandles,
  type StoreAuth,
} from '@/lib/commands';
import type { RowCells } from '@/lib/csv/csvTable';
import type { ParsedImportFile } from '@/lib/import/intake';
import { KeptLookup } from '@/lib/import/keptLookup';
import { collectProductHandles } from '@/lib/import/lookupsOfFile';
import type {
  CollectionImportPlan,
  CollectionMembers,
  FilledColumns,
  HandleResolution,
  MetafieldDefinition,
  MetaobjectLabelRow,
} from '@/lib/models';

export interface CollectionPlanInput {
  file: ParsedImportFile;
  auth: StoreAuth;
  collectionDefs: MetafieldDefinition[];
  productDefs: MetafieldDefinition[];
  variantDefs: MetafieldDefinition[];
  labels: MetaobjectLabelRow[];
}

type Key = { file: ParsedImportFile; domain: string; token: string };
const sameKey = (a: Key, b: Key) => a.file === b.file && a.domain === b.domain && a.token === b.token;

/** The collection ids the file names in its "id" column, once each, in file order. */
export function collectCollectionIds(headers: readonly string[], rows: RowCells): string[] {
  const column = headers.indexOf('id');
  if (column < 0) return [];
  const ids: string[] = [];
  for (let r = 0; r < rows.length; r++) {
    const id = rows.cell(r, column).trim();
    if (id.startsWith('gid://shopify/Collection/')) ids.push(id);
  }
  return [...new Set(ids)];
}

export class CollectionPlanBuilder {
  private readonly handles = new KeptLookup<Key, HandleResolution[]>();
  private readonly members = new KeptLookup<Key, CollectionMembers[]>();
  private readonly filled = new KeptLookup<Key, FilledColumns[]>();

  async build({
    file,
    auth,
    collectionDefs,
    productDefs,
    variantDefs,
    labels,
  }: CollectionPlanInput): Promise<CollectionImportPlan> {
    const key = { file, domain: auth.domain, token: auth.token };
    const handles = collectProductHandles(file.headers, file.rows);
    const productHandles =
      handles.length === 0 ? [] : await this.handles.get(key, sameKey, () => resolveProductHandles(auth, handles));
    const ids = collectCollectionIds(file.headers, file.rows);
    const collectionMembers =
      ids.length === 0 ? [] : await this.members.get(key, sameKey, () => readCollectionMembers(auth, ids));
    // Which columns of the file's collections hold a value in the store, so the plan can name
    // the empty cells that keep those values.
    const storeFilled =
      ids.length === 0 ? [] : await this.filled.get(key, sameKey, () => resolveFilledColumns(auth, ids));
    return buildCollectionImportPlan({
      headers: file.headers,
      rows: file.rows,
      collectionMetafieldDefs: collectionDefs,
      metaobjectLabels: labels,
      productHandles,
      productDefs,
      variantDefs,
      collectionMembers,
      storeFilled,
    });
  }
}

// The interface's calls to the native side. Every command's binding is written from the native
// command table into generated/commands.ts (scripts/gen-records.sh); this file adds what cannot be
// written from it: the plans of large files, sent in steps with their rows as the file's table
// holds them, and the shell plugin operations.
import { invoke, invokeInSteps } from './bridge';
import type { RowList } from './csv/csvTable';
import type { LargeCommands, StoreAuth } from './generated/commands';
import type { BulkOperationDetails, JobMeta } from './generated/records';
import type { LinesHolder } from './largeMessages/heldLines';

export * from './generated/commands';

type Args<C extends keyof LargeCommands> = LargeCommands[C]['args'];
type Answer<C extends keyof LargeCommands> = LargeCommands[C]['answer'];
/** A plan's arguments with the file's rows as its table holds them; they are sent as the rows. */
type WithTable<A> = Omit<A, 'rows'> & { rows: RowList };

/** With `lines`, the parts' lines stay in the shell and the plan carries their addresses, which `lines` holds. */
export const buildImportPlan = (p: WithTable<Args<'build_import_plan'>>, lines?: LinesHolder) =>
  invokeInSteps<Answer<'build_import_plan'>>(
    'build_import_plan',
    {
      headers: p.headers,
      rows: p.rows,
      productMetafieldDefs: p.productMetafieldDefs,
      variantMetafieldDefs: p.variantMetafieldDefs,
      metaobjectLabels: p.metaobjectLabels,
      categoryLabels: p.categoryLabels,
      variantProducts: p.variantProducts,
      ...(p.productVariants ? { productVariants: p.productVariants } : {}),
      ...(p.productMedia ? { productMedia: p.productMedia } : {}),
      ...(p.storeFilled ? { storeFilled: p.storeFilled } : {}),
    },
    lines,
  );

export const buildCollectionImportPlan = (p: WithTable<Args<'build_collection_import_plan'>>) =>
  invokeInSteps<Answer<'build_collection_import_plan'>>('build_collection_import_plan', {
    headers: p.headers,
    rows: p.rows,
    collectionMetafieldDefs: p.collectionMetafieldDefs,
    metaobjectLabels: p.metaobjectLabels,
    productHandles: p.productHandles,
    productDefs: p.productDefs,
    variantDefs: p.variantDefs,
    ...(p.collectionMembers ? { collectionMembers: p.collectionMembers } : {}),
    ...(p.storeFilled ? { storeFilled: p.storeFilled } : {}),
  });

export const buildTranslationImportPlan = (
  store: StoreAuth,
  p: Omit<Args<'build_translation_import_plan'>, keyof StoreAuth>,
) =>
  invokeInSteps<Answer<'build_translation_import_plan'>>('build_translation_import_plan', {
    domain: store.domain,
    token: store.token,
    resourceType: p.resourceType,
    targetLocale: p.targetLocale,
    headers: p.headers,
    rows: p.rows,
  });

/** start_bulk_import of lines the shell holds: `jsonlContent` is their address, which the shell replaces with them. */
export const startBulkImportOfHeldLines = (
  store: StoreAuth,
  args: { mutationString: string; jsonlContent: string; meta?: JobMeta | null },
) =>
  invoke<BulkOperationDetails>('start_bulk_import', { domain: store.domain, token: store.token, ...args }, [
    'jsonlContent',
  ]);

// Shell plugin operations the interface uses.

export const saveFileDialog = (defaultPath: string) =>
  invoke<string | null>('plugin:dialog|save', {
    options: { defaultPath, filters: [{ name: 'CSV', extensions: ['csv'] }] },
  });

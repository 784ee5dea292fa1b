// One binding per native command the interface sends. Each passes exactly the
// argument keys the command reads and adds nothing: no retry, no time-out, no
// caching, no checking. Failures reject with the command's error text.
import { invoke, invokeInSteps } from './bridge';
import type { RowList } from './csv/csvTable';
import type {
  BulkOperationDetails,
  BulkResultSummary,
  CategoryResolution,
  CollectionImportPlan,
  CollectionMembers,
  CollectionMembershipChange,
  FilledColumns,
  MembershipApplyResult,
  HandleResolution,
  ImportPlan,
  JobMeta,
  MarketSummary,
  MetafieldDefinition,
  MetaobjectDefinitionSummary,
  MetaobjectEntry,
  MetaobjectLabelRow,
  ProductMedia,
  ProductPreview,
  ProductVariants,
  ShopifyCreds,
  ShopLocale,
  StoreDetails,
  TranslationDownloadFacets,
  TranslationDownloadFilter,
  TranslationImportPlan,
  VariantProduct,
} from './models';

export interface StoreAuth {
  domain: string;
  token: string;
}

const auth = ({ domain, token }: StoreAuth) => ({ domain, token });

export const verifyStore = (a: StoreAuth) => invoke<StoreDetails>('verify_store', auth(a));

export const getBulkOperations = (a: StoreAuth) => invoke<BulkOperationDetails[]>('get_bulk_operations', auth(a));

export const connectShopify = (shop: string) => invoke<ShopifyCreds>('connect_shopify', { shop });

/** Ends a connectShopify that waits for the browser; that call then fails. */
export const cancelConnect = () => invoke<null>('cancel_connect', {});

export const saveToken = (storeId: string, token: string) => invoke<null>('save_token', { storeId, token });

export const loadAllTokens = () => invoke<Record<string, string>>('load_all_tokens', {});

export const deleteToken = (storeId: string) => invoke<null>('delete_token', { storeId });

export const getAccessScopes = (a: StoreAuth) => invoke<string[]>('get_access_scopes', auth(a));

export const searchProducts = (
  a: StoreAuth,
  p: { query: string; first: number; includeVariants: boolean; includeVariantMetafields: boolean },
) =>
  invoke<ProductPreview[]>('search_products', {
    ...auth(a),
    query: p.query,
    first: p.first,
    includeVariants: p.includeVariants,
    includeVariantMetafields: p.includeVariantMetafields,
  });

export const probeMaxImageCount = (a: StoreAuth, filter: string) =>
  invoke<number>('probe_max_image_count', { ...auth(a), filter });

export const resolveProductHandles = (a: StoreAuth, handles: string[]) =>
  invoke<HandleResolution[]>('resolve_product_handles', { ...auth(a), handles });

export const resolveVariantProducts = (a: StoreAuth, variantGids: string[]) =>
  invoke<VariantProduct[]>('resolve_variant_products', { ...auth(a), variantGids });

/** Each product's variant count and first two variant gids; fails when any lookup fails. */
export const resolveProductVariants = (a: StoreAuth, productGids: string[]) =>
  invoke<ProductVariants[]>('resolve_product_variants', { ...auth(a), productGids });

/** The media of each product in the store's order (null for a product the store lacks); fails when any lookup fails. */
export const resolveProductMedia = (a: StoreAuth, productGids: string[]) =>
  invoke<ProductMedia[]>('resolve_product_media', { ...auth(a), productGids });

/** Per product, variant or collection, the CSV columns that hold a value in the store; fails when any lookup fails. */
export const resolveFilledColumns = (a: StoreAuth, ownerGids: string[]) =>
  invoke<FilledColumns[]>('resolve_filled_columns', { ...auth(a), ownerGids });

export const resolveTaxonomyCategories = (a: StoreAuth, names: string[]) =>
  invoke<CategoryResolution[]>('resolve_taxonomy_categories', { ...auth(a), names });

export const getProductMetafieldDefinitions = (a: StoreAuth) =>
  invoke<MetafieldDefinition[]>('get_product_metafield_definitions', auth(a));

export const getVariantMetafieldDefinitions = (a: StoreAuth) =>
  invoke<MetafieldDefinition[]>('get_variant_metafield_definitions', auth(a));

export const getCollectionMetafieldDefinitions = (a: StoreAuth) =>
  invoke<MetafieldDefinition[]>('get_collection_metafield_definitions', auth(a));

export const listMetaobjectDefinitions = (a: StoreAuth) =>
  invoke<MetaobjectDefinitionSummary[]>('list_metaobject_definitions', auth(a));

export const fetchMetaobjects = (a: StoreAuth, typeName: string) =>
  invoke<MetaobjectEntry[]>('fetch_metaobjects', { ...auth(a), typeName });

export const listMarkets = (a: StoreAuth) => invoke<MarketSummary[]>('list_markets', auth(a));

export const listShopLocales = (a: StoreAuth) => invoke<ShopLocale[]>('list_shop_locales', auth(a));

export const startBulkExport = (
  a: StoreAuth,
  p: { shopifyQuery: string; columns: string[]; includeVariants: boolean; includeRowHash: boolean },
) =>
  invoke<BulkOperationDetails>('start_bulk_export', {
    ...auth(a),
    shopifyQuery: p.shopifyQuery,
    columns: p.columns,
    includeVariants: p.includeVariants,
    includeRowHash: p.includeRowHash,
  });

export const startBulkCollectionExport = (
  a: StoreAuth,
  p: { includeRowHash: boolean; columns: string[]; collectionType: string; filterQuery: string },
) =>
  invoke<BulkOperationDetails>('start_bulk_collection_export', {
    ...auth(a),
    includeRowHash: p.includeRowHash,
    columns: p.columns,
    collectionType: p.collectionType,
    filterQuery: p.filterQuery,
  });

export const startTranslationsBulkExport = (
  a: StoreAuth,
  p: { resourceType: string; targetLocale: string; marketId: string | null; marketName: string | null },
) =>
  invoke<BulkOperationDetails>('start_translations_bulk_export', {
    ...auth(a),
    resourceType: p.resourceType,
    targetLocale: p.targetLocale,
    marketId: p.marketId,
    marketName: p.marketName,
  });

export const cancelBulkOperation = (a: StoreAuth, opId: string) =>
  invoke<BulkOperationDetails>('cancel_bulk_operation', { ...auth(a), opId });

export const downloadBulkCsv = (p: {
  url: string;
  destPath: string;
  opId: string;
  domain: string;
  token: string;
  storeId: string;
}) =>
  invoke<number>('download_bulk_csv', {
    url: p.url,
    destPath: p.destPath,
    opId: p.opId,
    domain: p.domain,
    token: p.token,
    storeId: p.storeId,
  });

export interface TranslationJobArgs {
  opId: string;
  domain: string;
  token: string;
  resourceType: string;
  targetLocale: string;
  marketName: string | null;
}

export const prepareTranslationsDownload = (p: TranslationJobArgs & { url: string }) =>
  invoke<TranslationDownloadFacets>('prepare_translations_download', {
    url: p.url,
    opId: p.opId,
    domain: p.domain,
    token: p.token,
    resourceType: p.resourceType,
    targetLocale: p.targetLocale,
    marketName: p.marketName,
  });

export const writeTranslationsCsvFiltered = (
  p: TranslationJobArgs & { destPath: string; filter: TranslationDownloadFilter },
) =>
  invoke<number>('write_translations_csv_filtered', {
    opId: p.opId,
    destPath: p.destPath,
    domain: p.domain,
    token: p.token,
    resourceType: p.resourceType,
    targetLocale: p.targetLocale,
    marketName: p.marketName,
    filter: p.filter,
  });

export const inspectBulkResult = (url: string) => invoke<BulkResultSummary>('inspect_bulk_result', { url });

export const buildImportPlan = (p: {
  headers: string[];
  rows: RowList;
  productMetafieldDefs: MetafieldDefinition[];
  variantMetafieldDefs: MetafieldDefinition[];
  metaobjectLabels: MetaobjectLabelRow[];
  categoryLabels: CategoryResolution[];
  variantProducts: VariantProduct[];
  productVariants?: ProductVariants[];
  productMedia?: ProductMedia[];
  storeFilled?: FilledColumns[];
}) =>
  invokeInSteps<ImportPlan>('build_import_plan', {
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
  });

export const buildCollectionImportPlan = (p: {
  headers: string[];
  rows: RowList;
  collectionMetafieldDefs: MetafieldDefinition[];
  metaobjectLabels: MetaobjectLabelRow[];
  productHandles: HandleResolution[];
  productDefs: MetafieldDefinition[];
  variantDefs: MetafieldDefinition[];
  collectionMembers?: CollectionMembers[];
  storeFilled?: FilledColumns[];
}) =>
  invokeInSteps<CollectionImportPlan>('build_collection_import_plan', {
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

/** The store's products of each collection; fails when any read fails. */
export const readCollectionMembers = (a: StoreAuth, collectionIds: string[]) =>
  invoke<CollectionMembers[]>('read_collection_members', { ...auth(a), collectionIds });

export const applyCollectionMembership = (a: StoreAuth, membership: CollectionMembershipChange[]) =>
  invoke<MembershipApplyResult>('apply_collection_membership', { ...auth(a), membership });

export const buildTranslationImportPlan = (
  a: StoreAuth,
  p: { resourceType: string; targetLocale: string; headers: string[]; rows: string[][] },
) =>
  invokeInSteps<TranslationImportPlan>('build_translation_import_plan', {
    ...auth(a),
    resourceType: p.resourceType,
    targetLocale: p.targetLocale,
    headers: p.headers,
    rows: p.rows,
  });

export const startBulkImportCommand = (
  a: StoreAuth,
  p: { mutationString: string; jsonlContent: string; meta: JobMeta | null },
) =>
  invoke<BulkOperationDetails>('start_bulk_import', {
    ...auth(a),
    mutationString: p.mutationString,
    jsonlContent: p.jsonlContent,
    meta: p.meta,
  });

// Shell plugin operations the interface uses.

export const saveFileDialog = (defaultPath: string) =>
  invoke<string | null>('plugin:dialog|save', {
    options: { defaultPath, filters: [{ name: 'CSV', extensions: ['csv'] }] },
  });

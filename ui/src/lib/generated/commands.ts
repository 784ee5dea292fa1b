// Written by scripts/gen-records.sh from the native command table's signatures; do not edit.
// One binding per command: it sends exactly the argument keys the command reads and adds
// nothing (no retry, no time-out, no caching, no checking); a failure rejects with the
// command's error text.
import { invoke } from '../bridge';
import type {
  BulkOperationDetails,
  BulkResultSummary,
  CategoryResolution,
  CollectionImportPlan,
  FilledColumns,
  HandleResolution,
  ImportPlan,
  JobMeta,
  MarketSummary,
  MembershipApplyResult,
  MembershipChange,
  MetafieldDefinition,
  MetaobjectDefinitionSummary,
  MetaobjectEntry,
  MetaobjectLabelRow,
  ProductMedia,
  ProductPreview,
  ProductVariants,
  ShopLocale,
  ShopifyCreds,
  StoreDetails,
  StoreMembers,
  TranslatableResourcesPage,
  Translation,
  TranslationDownloadFacets,
  TranslationDownloadFilter,
  TranslationImportPlan,
  TranslationInput,
  VariantProduct,
} from './records';

/** What a command of a store needs of it. */
export interface StoreAuth {
  domain: string;
  token: string;
}

export const verifyStore = (store: StoreAuth) =>
  invoke<StoreDetails>('verify_store', { domain: store.domain, token: store.token });

export const getBulkOperations = (store: StoreAuth) =>
  invoke<BulkOperationDetails[]>('get_bulk_operations', { domain: store.domain, token: store.token });

export const getProductMetafieldDefinitions = (store: StoreAuth) =>
  invoke<MetafieldDefinition[]>('get_product_metafield_definitions', { domain: store.domain, token: store.token });

export const getCollectionMetafieldDefinitions = (store: StoreAuth) =>
  invoke<MetafieldDefinition[]>('get_collection_metafield_definitions', { domain: store.domain, token: store.token });

export const getVariantMetafieldDefinitions = (store: StoreAuth) =>
  invoke<MetafieldDefinition[]>('get_variant_metafield_definitions', { domain: store.domain, token: store.token });

export const searchProducts = (
  store: StoreAuth,
  args: { query: string; first?: number; includeVariants?: boolean; includeVariantMetafields?: boolean },
) =>
  invoke<ProductPreview[]>('search_products', {
    domain: store.domain,
    token: store.token,
    query: args.query,
    first: args.first,
    includeVariants: args.includeVariants,
    includeVariantMetafields: args.includeVariantMetafields,
  });

export const resolveProductHandles = (store: StoreAuth, handles: string[]) =>
  invoke<HandleResolution[]>('resolve_product_handles', { domain: store.domain, token: store.token, handles });

export const resolveVariantProducts = (store: StoreAuth, variantGids: string[]) =>
  invoke<VariantProduct[]>('resolve_variant_products', { domain: store.domain, token: store.token, variantGids });

export const resolveProductVariants = (store: StoreAuth, productGids: string[]) =>
  invoke<ProductVariants[]>('resolve_product_variants', { domain: store.domain, token: store.token, productGids });

export const resolveProductMedia = (store: StoreAuth, productGids: string[]) =>
  invoke<ProductMedia[]>('resolve_product_media', { domain: store.domain, token: store.token, productGids });

export const connectShopify = (shop: string) =>
  invoke<ShopifyCreds>('connect_shopify', { shop });

export const cancelConnect = () =>
  invoke<null>('cancel_connect', {});

export const saveToken = (storeId: string, token: string) =>
  invoke<null>('save_token', { storeId, token });

export const loadToken = (storeId: string) =>
  invoke<string | null>('load_token', { storeId });

export const loadAllTokens = () =>
  invoke<Record<string, string>>('load_all_tokens', {});

export const deleteToken = (storeId: string) =>
  invoke<null>('delete_token', { storeId });

export const startBulkCollectionExport = (
  store: StoreAuth,
  args: { includeRowHash: boolean; columns: string[]; collectionType: string; filterQuery: string },
) =>
  invoke<BulkOperationDetails>('start_bulk_collection_export', {
    domain: store.domain,
    token: store.token,
    includeRowHash: args.includeRowHash,
    columns: args.columns,
    collectionType: args.collectionType,
    filterQuery: args.filterQuery,
  });

export const startBulkExport = (
  store: StoreAuth,
  args: { shopifyQuery: string; columns: string[]; includeVariants: boolean; includeRowHash: boolean },
) =>
  invoke<BulkOperationDetails>('start_bulk_export', {
    domain: store.domain,
    token: store.token,
    shopifyQuery: args.shopifyQuery,
    columns: args.columns,
    includeVariants: args.includeVariants,
    includeRowHash: args.includeRowHash,
  });

export const startBulkImport = (
  store: StoreAuth,
  args: { mutationString: string; jsonlContent: string; meta?: JobMeta | null },
) =>
  invoke<BulkOperationDetails>('start_bulk_import', {
    domain: store.domain,
    token: store.token,
    mutationString: args.mutationString,
    jsonlContent: args.jsonlContent,
    meta: args.meta,
  });

export const downloadBulkCsv = (
  args: { url: string; destPath: string; opId: string; domain: string; token: string; storeId: string },
) =>
  invoke<number>('download_bulk_csv', {
    url: args.url,
    destPath: args.destPath,
    opId: args.opId,
    domain: args.domain,
    token: args.token,
    storeId: args.storeId,
  });

export const inspectBulkResult = (url: string) =>
  invoke<BulkResultSummary>('inspect_bulk_result', { url });

export const listMetaobjectDefinitions = (store: StoreAuth) =>
  invoke<MetaobjectDefinitionSummary[]>('list_metaobject_definitions', { domain: store.domain, token: store.token });

export const listMarkets = (store: StoreAuth) =>
  invoke<MarketSummary[]>('list_markets', { domain: store.domain, token: store.token });

export const fetchMetaobjects = (store: StoreAuth, typeName: string) =>
  invoke<MetaobjectEntry[]>('fetch_metaobjects', { domain: store.domain, token: store.token, typeName });

export const cancelBulkOperation = (store: StoreAuth, opId: string) =>
  invoke<BulkOperationDetails>('cancel_bulk_operation', { domain: store.domain, token: store.token, opId });

export const listShopLocales = (store: StoreAuth) =>
  invoke<ShopLocale[]>('list_shop_locales', { domain: store.domain, token: store.token });

export const fetchTranslatableResources = (
  store: StoreAuth,
  args: { resourceType: string; targetLocale: string; first?: number; afterCursor?: string | null },
) =>
  invoke<TranslatableResourcesPage>('fetch_translatable_resources', {
    domain: store.domain,
    token: store.token,
    resourceType: args.resourceType,
    targetLocale: args.targetLocale,
    first: args.first,
    afterCursor: args.afterCursor,
  });

export const registerTranslations = (store: StoreAuth, resourceId: string, translations: TranslationInput[]) =>
  invoke<Translation[]>('register_translations', {
    domain: store.domain,
    token: store.token,
    resourceId,
    translations,
  });

export const removeTranslations = (
  store: StoreAuth,
  args: { resourceId: string; translationKeys: string[]; locales: string[] },
) =>
  invoke<Translation[]>('remove_translations', {
    domain: store.domain,
    token: store.token,
    resourceId: args.resourceId,
    translationKeys: args.translationKeys,
    locales: args.locales,
  });

export const getAccessScopes = (store: StoreAuth) =>
  invoke<string[]>('get_access_scopes', { domain: store.domain, token: store.token });

export const startTranslationsBulkExport = (
  store: StoreAuth,
  args: { resourceType: string; targetLocale: string; marketId?: string | null; marketName?: string | null },
) =>
  invoke<BulkOperationDetails>('start_translations_bulk_export', {
    domain: store.domain,
    token: store.token,
    resourceType: args.resourceType,
    targetLocale: args.targetLocale,
    marketId: args.marketId,
    marketName: args.marketName,
  });

export const prepareTranslationsDownload = (
  args: {
    url: string;
    opId: string;
    domain: string;
    token: string;
    resourceType: string;
    targetLocale: string;
    marketName?: string | null;
  },
) =>
  invoke<TranslationDownloadFacets>('prepare_translations_download', {
    url: args.url,
    opId: args.opId,
    domain: args.domain,
    token: args.token,
    resourceType: args.resourceType,
    targetLocale: args.targetLocale,
    marketName: args.marketName,
  });

export const writeTranslationsCsvFiltered = (
  args: {
    opId: string;
    destPath: string;
    domain: string;
    token: string;
    resourceType: string;
    targetLocale: string;
    marketName?: string | null;
    filter: TranslationDownloadFilter;
  },
) =>
  invoke<number>('write_translations_csv_filtered', {
    opId: args.opId,
    destPath: args.destPath,
    domain: args.domain,
    token: args.token,
    resourceType: args.resourceType,
    targetLocale: args.targetLocale,
    marketName: args.marketName,
    filter: args.filter,
  });

export const resolveTaxonomyCategories = (store: StoreAuth, names: string[]) =>
  invoke<CategoryResolution[]>('resolve_taxonomy_categories', { domain: store.domain, token: store.token, names });

export const probeMaxImageCount = (store: StoreAuth, filter: string) =>
  invoke<number>('probe_max_image_count', { domain: store.domain, token: store.token, filter });

export const readCollectionMembers = (store: StoreAuth, collectionIds: string[]) =>
  invoke<StoreMembers[]>('read_collection_members', { domain: store.domain, token: store.token, collectionIds });

export const applyCollectionMembership = (store: StoreAuth, membership: MembershipChange[]) =>
  invoke<MembershipApplyResult>('apply_collection_membership', {
    domain: store.domain,
    token: store.token,
    membership,
  });

export const resolveFilledColumns = (store: StoreAuth, ownerGids: string[]) =>
  invoke<FilledColumns[]>('resolve_filled_columns', { domain: store.domain, token: store.token, ownerGids });

/**
 * The commands whose arguments or answer can run to hundreds of megabytes: their argument keys
 * and answer. lib/commands.ts binds them, sending them in steps.
 */
export interface LargeCommands {
  build_collection_import_plan: {
    args: {
      headers: string[];
      rows: string[][];
      collectionMetafieldDefs: MetafieldDefinition[];
      productDefs: MetafieldDefinition[];
      variantDefs: MetafieldDefinition[];
      metaobjectLabels: MetaobjectLabelRow[];
      productHandles: HandleResolution[];
      collectionMembers?: StoreMembers[];
      storeFilled?: FilledColumns[];
    };
    answer: CollectionImportPlan;
  };
  build_import_plan: {
    args: {
      headers: string[];
      rows: string[][];
      productMetafieldDefs: MetafieldDefinition[];
      variantMetafieldDefs: MetafieldDefinition[];
      metaobjectLabels: MetaobjectLabelRow[];
      categoryLabels: CategoryResolution[];
      variantProducts: VariantProduct[];
      productVariants?: ProductVariants[];
      productMedia?: ProductMedia[];
      storeFilled?: FilledColumns[];
    };
    answer: ImportPlan;
  };
  build_translation_import_plan: {
    args: {
      domain: string;
      token: string;
      resourceType: string;
      targetLocale: string;
      headers: string[];
      rows: string[][];
    };
    answer: TranslationImportPlan;
  };
}

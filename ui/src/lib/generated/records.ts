// Written by scripts/gen-records.sh from the record tables beside the native structs; do not
// edit. The JSON form of every record the interface exchanges with the native commands.

export interface ShopifyCreds {
  shop: string;
  accessToken: string;
  scope: string;
}

export interface StoreDetails {
  id: string;
  name: string;
  domain: string;
  primaryDomain: string | null;
  plan: string;
  products: string;
  variants: string;
  currency: string;
  token: string;
  description: string | null;
  ownerName: string | null;
}

export interface MetafieldDefinition {
  id: string;
  namespace: string;
  key: string;
  name: string;
  description: string | null;
  type: string;
}

export interface MetaobjectDefinitionSummary {
  id: string;
  type: string;
  name: string;
  metaobjectsCount: number;
}

export interface MetaobjectEntry {
  id: string;
  handle: string;
  displayName: string;
  type: string;
}

export interface MarketSummary {
  id: string;
  name: string;
}

export interface CategoryResolution {
  fullName: string;
  gid: string | null;
}

export interface VariantPreview {
  id: string | null;
  title: string | null;
  sku: string | null;
  barcode: string | null;
  price: string | null;
  compareAtPrice: string | null;
  inventoryQuantity: number | null;
  position: number | null;
  taxable: boolean | null;
  option1Name: string | null;
  option1Value: string | null;
  option2Name: string | null;
  option2Value: string | null;
  option3Name: string | null;
  option3Value: string | null;
  metafields: Record<string, unknown>;
}

export interface ProductPreview {
  id: string;
  title: string;
  handle: string;
  vendor: string | null;
  productType: string | null;
  status: string | null;
  totalInventory: number | null;
  imageUrl: string | null;
  imageAlt: string | null;
  price: string | null;
  currency: string | null;
  description: string | null;
  tags: string[] | null;
  category: string | null;
  publishedAt: string | null;
  createdAt: string | null;
  updatedAt: string | null;
  compareAtPrice: string | null;
  weight: number | null;
  weightUnit: string | null;
  variantsCount: number | null;
  metafields: Record<string, unknown>;
  variants?: VariantPreview[];
}

export interface HandleResolution {
  handle: string;
  gid: string | null;
}

export interface VariantProduct {
  variantId: string;
  productId: string | null;
}

export interface ProductVariants {
  productId: string;
  variantsCount: number | null;
  variantIds: string[];
}

export interface StoreMedia {
  id: string;
  mediaContentType: string;
  url: string | null;
  alt: string | null;
}

export interface ProductMedia {
  productId: string;
  media: StoreMedia[] | null;
}

export interface JobMarket {
  id: string;
  name: string;
}

export interface JobMeta {
  kind: string;
  resourceType?: string;
  targetLocale?: string;
  market?: JobMarket;
  filterQuery?: string;
  label?: string;
  columns?: string[];
  includeVariants?: boolean;
  includeRowHash?: boolean;
}

export interface BulkOperationDetails {
  id: string;
  type: string;
  name: string;
  status: string;
  count: string;
  createdAt: string;
  completedAt?: string;
  resultUrl: string | null;
  meta?: JobMeta;
}

export interface BulkResultError {
  line: number;
  targetId: string;
  message: string;
  uploadLine?: number;
}

export interface BulkResultSummary {
  totalLines: number;
  successCount: number;
  errorCount: number;
  unparseableCount: number;
  firstErrors: BulkResultError[];
}

export interface MetaobjectLabelRow {
  gid: string;
  displayName: string;
  handle?: string;
}

export interface ImportPlanPart {
  jsonl: string;
  mutation: string;
  lineCount: number;
}

export interface ImportPlan {
  upsert: ImportPlanPart | null;
  delete: ImportPlanPart | null;
  variantDelete: ImportPlanPart | null;
  metafields: ImportPlanPart | null;
  upsertProductCount: number;
  deleteProductCount: number;
  variantDeleteCount: number;
  metafieldsCount: number;
  skippedRows: number;
  skippedUnchangedRows: number;
  unknownMetafields: string[];
  coercionErrors: string[];
  guardWarnings: string[];
  actedRowIndices: number[];
  notices: string[];
}

export interface StoreMembers {
  collectionId: string;
  productIds: string[] | null;
  productHandles: string[] | null;
  imageSrc: string | null;
  imageAlt: string | null;
}

export interface MembershipChange {
  id: string | null;
  handle: string | null;
  add: string[];
  remove: string[];
}

export interface CollectionImportPlan {
  create: ImportPlanPart | null;
  update: ImportPlanPart | null;
  delete: ImportPlanPart | null;
  createCount: number;
  updateCount: number;
  deleteCount: number;
  skippedRows: number;
  skippedUnchangedRows: number;
  unknownMetafields: string[];
  coercionErrors: string[];
  guardWarnings: string[];
  actedRowIndices: number[];
  membership: MembershipChange[];
  notices: string[];
}

export interface FilledColumns {
  ownerId: string;
  columns: string[];
}

export interface MembershipApplyResult {
  addedCount: number;
  removedCount: number;
  errors: string[];
}

export interface ShopLocale {
  locale: string;
  name: string;
  primary: boolean;
  published: boolean;
}

export interface TranslatableContent {
  key: string;
  value: string | null;
  digest: string | null;
  locale: string;
  type: string | null;
}

export interface TranslationMarket {
  id: string;
}

export interface Translation {
  key: string;
  value: string;
  locale: string;
  outdated: boolean;
  updatedAt: string | null;
  market?: TranslationMarket;
}

export interface TranslatableResource {
  resourceId: string;
  translatableContent: TranslatableContent[];
  translations: Translation[];
}

export interface TranslatableResourcesPage {
  nodes: TranslatableResource[];
  endCursor: string | null;
  hasNextPage: boolean;
}

export interface TranslationInput {
  key: string;
  value: string;
  locale: string;
  translatableContentDigest: string;
  marketId: string | null;
}

export interface FacetCombo {
  field: number;
  status: number;
  market: number;
  n: number;
}

export interface TranslationDownloadFacets {
  fields: string[];
  statuses: string[];
  markets: string[];
  rowCount: number;
  combos: FacetCombo[];
}

export interface TranslationDownloadFilter {
  fields: string[];
  statuses: string[];
  markets: string[];
}

export interface TranslationImportPlan {
  jsonl: string;
  mutation: string;
  lineCount: number;
  resourceCount: number;
  skippedEmpty: number;
  skippedRows: number;
  skippedOtherLocale: number;
  skippedUnchanged: number;
  unmatchedResources: string[];
  missingDigestKeys: string[];
  guardWarnings: string[];
}

// The whole failure texts of a store that refused the token (HTTP 401 and 403).
export const REJECTED_TOKEN_TEXTS: readonly string[] = [
  "Invalid Admin API access token. Please check your token.",
  "Forbidden (HTTP 403) — Admin API access token is missing scopes or was revoked. Reconnect the store with a token that has read_products, write_products, read_metaobjects and read_metaobject_definitions.",
];

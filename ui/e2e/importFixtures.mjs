// The scripted bridge of the import screens' browser tests: two stores, A open, answering the
// import lookups and planners, and a file picked on the open screen.
import { FakeBackend } from './backend.mjs';

export const A = 'alpha.myshopify.com';
export const B = 'bravo.myshopify.com';

export const part = (name, lineCount) => ({ mutation: `mutation ${name}`, jsonl: `{"${name}":1}\n`, lineCount });

export const PRODUCT_CSV = [
  'title,handle,createdAt,metafields.custom.colour,TYPE,ORDER,id,HASH,COMMAND',
  'Tee,tee,2026-01-01,Red,PRODUCT,1,gid://shopify/Product/1,h1,UPDATE',
  ',,,,PRODUCT_VARIANT,2,gid://shopify/ProductVariant/11,,',
  'Cap,cap,2026-01-01,,PRODUCT,3,gid://shopify/Product/2,h2,',
].join('\n');

export function productPlan(over = {}) {
  return {
    upsert: part('upsert', 1),
    delete: null,
    variantDelete: part('variantDelete', 2),
    metafields: part('metafields', 1),
    upsertProductCount: 1,
    deleteProductCount: 0,
    variantDeleteCount: 2,
    metafieldsCount: 1,
    skippedRows: 0,
    skippedUnchangedRows: 1,
    unknownMetafields: [],
    coercionErrors: [],
    guardWarnings: ['product gid://shopify/Product/2: HASH matched, row left as it is'],
    actedRowIndices: [0, 1],
    notices: [],
    ...over,
  };
}

/** A collections plan that updates one collection. */
export function collectionPlan(over = {}) {
  return {
    create: null,
    update: part('update', 1),
    delete: null,
    createCount: 0,
    updateCount: 1,
    deleteCount: 0,
    skippedRows: 0,
    skippedUnchangedRows: 0,
    unknownMetafields: [],
    coercionErrors: [],
    guardWarnings: [],
    actedRowIndices: [0],
    notices: [],
    ...over,
  };
}

/** A translations plan of two lines for two resources. */
export function translationPlan(over = {}) {
  return {
    jsonl: '{"resourceId":"gid://shopify/Product/1"}',
    mutation:
      'mutation call($resourceId: ID!) { translationsRegister(resourceId: $resourceId) { userErrors { message } } }',
    lineCount: 2,
    resourceCount: 2,
    skippedEmpty: 0,
    skippedRows: 0,
    skippedOtherLocale: 0,
    skippedUnchanged: 0,
    unmatchedResources: [],
    missingDigestKeys: [],
    guardWarnings: [],
    ...over,
  };
}

export const defs = [
  {
    id: 'gid://shopify/MetafieldDefinition/1',
    namespace: 'custom',
    key: 'colour',
    name: 'Colour',
    type: 'single_line_text_field',
  },
];

/** A backend with two stores, A open, answering the import lookups and planners. */
export function importBackend({ scopes = ['read_products', 'write_products', 'read_metaobjects'] } = {}) {
  const b = new FakeBackend();
  b.addShop(A, { scopes });
  b.addShop(B, { scopes });
  b.setFile({ ...b.file, currentStoreId: A });
  for (const cmd of [
    'get_product_metafield_definitions',
    'get_variant_metafield_definitions',
    'get_collection_metafield_definitions',
  ]) {
    b.override(cmd, (args) => (b.shopFor(args), defs));
  }
  b.override('list_metaobject_definitions', (args) => {
    b.shopFor(args);
    return [{ id: 'gid://shopify/MetaobjectDefinition/1', type: 'colour', name: 'Colour', metaobjectsCount: 1 }];
  });
  b.override('fetch_metaobjects', (args) => [
    {
      id: `gid://shopify/Metaobject/${args.domain === A ? 1 : 2}`,
      handle: 'red',
      displayName: 'Red',
      type: args.typeName,
    },
  ]);
  b.override('resolve_taxonomy_categories', ({ names }) => names.map((fullName) => ({ fullName, gid: null })));
  b.override('resolve_variant_products', ({ variantGids }) =>
    variantGids.map((variantId) => ({ variantId, productId: null })),
  );
  b.override('resolve_product_variants', ({ productGids }) =>
    productGids.map((productId) => ({
      productId,
      variantsCount: 1,
      variantIds: [productId.replace('Product/', 'ProductVariant/9')],
    })),
  );
  b.override('resolve_product_handles', ({ handles }) =>
    handles.map((handle, i) => ({ handle, gid: `gid://shopify/Product/${100 + i}` })),
  );
  b.override('build_import_plan', () => productPlan());
  b.override('resolve_filled_columns', ({ ownerGids }) => ownerGids.map((ownerId) => ({ ownerId, columns: [] })));
  b.override('read_collection_members', ({ collectionIds }) =>
    collectionIds.map((collectionId) => ({ collectionId, productIds: [] })),
  );
  b.override('apply_collection_membership', ({ membership }) => ({
    addedCount: membership.reduce((n, m) => n + m.add.length, 0),
    removedCount: membership.reduce((n, m) => n + m.remove.length, 0),
    errors: [],
  }));
  return b;
}

export const starts = (b) => b.callsOf('start_bulk_import').map((c) => c.args);

export function setStatus(b, domain, n, status) {
  const ops = b.shops.get(domain).ops;
  const i = ops.findIndex((o) => o.id.endsWith(`/${n}`));
  ops[i] = { ...ops[i], status };
}

export async function pick(page, name, text) {
  await page.getByTestId('import-file-input').setInputFiles({ name, mimeType: 'text/csv', buffer: Buffer.from(text) });
}

export const COLLECTIONS_CSV = 'title,TYPE,id,COMMAND\nSummer,COLLECTION,gid://shopify/Collection/1,UPDATE\n';
export const TRANSLATIONS_CSV =
  'Type,Identification,Field,Locale,Market,Status,Default content,Translated content\nPRODUCT,1,title,fr,,outdated,Hat,Chapeau\n';

const LOCALES = [
  { locale: 'en', name: 'English', primary: true, published: true },
  { locale: 'fr', name: 'French', primary: false, published: true },
  { locale: 'de', name: 'German', primary: false, published: false },
];

/** The translations screen's locales and market, for whichever store asks. */
export function withTranslationCommands(b) {
  b.override('list_shop_locales', (args) => b.shopFor(args) && LOCALES);
  b.override('list_markets', (args) => b.shopFor(args) && [{ id: 'gid://shopify/Market/7', name: 'Europe' }]);
  return b;
}

/** The import backend with a plan for each of the three import screens, for whichever store asks. */
export function filesBackend() {
  const b = withTranslationCommands(importBackend());
  b.override('build_collection_import_plan', () => collectionPlan());
  b.override('build_translation_import_plan', (args) => {
    b.shopFor(args);
    return translationPlan({ lineCount: 1, resourceCount: 1 });
  });
  return b;
}

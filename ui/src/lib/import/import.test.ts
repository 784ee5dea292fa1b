import { describe, expect, it } from 'vitest';
import { cellsOf } from '@/lib/csv/csvTable';
import { parseCsvText } from '@/lib/csv/parseCsvText';

const tableOf = (text: string) => {
  const parsed = parseCsvText(text);
  return { ...parsed, rows: cellsOf(parsed.rows) };
};
import type { CollectionImportPlan, ImportPlan, ImportPlanPart } from '@/lib/models';
import { collectionApplyLabel, collectionPlanHasWork, productApplyLabel, productPlanHasWork } from './applyLabels';
import { isImageColumn, isKnownImportColumn, isProductOnlyColumn } from './columns';
import { csvKind } from './csvKind';
import { checkParsed, COLLECTIONS_INTAKE, EMPTY_CSV_MESSAGE, MISSING_ID_PRODUCTS, PRODUCTS_INTAKE } from './intake';
import { KeptLookup } from './keptLookup';
import { LatestOnly, type Outcome } from './latestOnly';
import {
  collectActedProducts,
  collectCategoryNames,
  collectOrphanVariantDeletes,
  collectProductHandles,
  collectProductRowOnlyUpdates,
  hasImageColumns,
} from './lookupsOfFile';
import { collectionImportSteps, productImportSteps, unknownCollectionParts, unknownProductParts } from './steps';
import { fileSummary, previewRows } from './text';

describe('isKnownImportColumn', () => {
  it.each<[string, boolean]>([
    ['TYPE', true],
    ['COMMAND', true],
    ['id', true],
    ['ID', false],
    [' id', false],
    ['variantsCount', true],
    ['metafields.custom.colour', true],
    ['variantMetafields.custom.size', true],
    ['metafields', false],
    ['title', true],
    ['Title', false],
    ['inventoryTracked', true],
    ['inventoryQuantity', false],
    ['option1Name', true],
    ['option0Value', true],
    ['option10Name', false],
    ['optionName', false],
    ['_option2_value', true],
    ['_option2_Value', false],
    ['image1Src', true],
    ['image12Alt', true],
    ['imageSrc', false],
    ['image1src', false],
    ['createdAt', false],
    ['', false],
  ])('%j -> %s', (header, known) => {
    expect(isKnownImportColumn(header)).toBe(known);
  });

  it('image columns are the imageNSrc/imageNAlt shapes only', () => {
    expect(['image1Src', 'image3Alt', 'imageSrc', 'image1Title'].map(isImageColumn)).toEqual([
      true,
      true,
      false,
      false,
    ]);
  });
});

describe('lookups of a file', () => {
  it.each<[string, string, string[]]>([
    ['no category column', 'id,title\n1,a', []],
    [
      'trimmed, blanks dropped, each once in first order',
      'id,category\n1, Apparel > Shirts \n2,\n3,Apparel > Shirts\n4,Toys\n5,  ',
      ['Apparel > Shirts', 'Toys'],
    ],
    ['short rows count as empty', 'category,id\nA\n,2\nB,3', ['A', 'B']],
    ['first category header only', 'category,category,id\nA,B,1', ['A']],
  ])('categories: %s', (_name, text, expected) => {
    const { headers, rows } = parseCsvText(text);
    expect(collectCategoryNames(headers, cellsOf(rows))).toEqual(expected);
  });

  const V = 'gid://shopify/ProductVariant/';
  it.each<[string, string, string[]]>([
    [
      'variant delete before any product row',
      `TYPE,id,COMMAND\nPRODUCT_VARIANT,${V}1, delete \nPRODUCT,gid://shopify/Product/1,\nPRODUCT_VARIANT,${V}2,DELETE`,
      [`${V}1`],
    ],
    [
      'duplicates kept, trimmed id',
      `TYPE,id,COMMAND\nPRODUCT_VARIANT, ${V}1 ,DELETE\n PRODUCT_VARIANT ,${V}1,DELETE`,
      [`${V}1`, `${V}1`],
    ],
    ['a Product gid is not sent', 'TYPE,id,COMMAND\nPRODUCT_VARIANT,gid://shopify/Product/9,DELETE', []],
    ['not DELETE', `TYPE,id,COMMAND\nPRODUCT_VARIANT,${V}1,UPDATE\nPRODUCT_VARIANT,${V}2,`, []],
    ['no COMMAND column means no deletes', `TYPE,id\nPRODUCT_VARIANT,${V}1`, []],
    ['no TYPE column', `id,COMMAND\n${V}1,DELETE`, []],
    ['other types passed over', `TYPE,id,COMMAND\nCOLLECTION,${V}1,DELETE\nPRODUCT_VARIANT,${V}2,DELETE`, [`${V}2`]],
  ])('orphan variant deletes: %s', (_name, text, expected) => {
    const { headers, rows } = parseCsvText(text);
    expect(collectOrphanVariantDeletes(headers, cellsOf(rows))).toEqual(expected);
  });

  const P = 'gid://shopify/Product/';
  it.each<[string, string, string[]]>([
    [
      'a product row alone, UPDATE or empty command',
      `TYPE,id,COMMAND\nPRODUCT,${P}1,UPDATE\nPRODUCT,${P}2,\nPRODUCT,${P}3, update `,
      [`${P}1`, `${P}2`, `${P}3`],
    ],
    [
      'a product with variant rows is not sent',
      `TYPE,id,COMMAND\nPRODUCT,${P}1,\nPRODUCT_VARIANT,${V}11,\nPRODUCT,${P}2,`,
      [`${P}2`],
    ],
    [
      'a variant row marked DELETE still counts as a variant row',
      `TYPE,id,COMMAND\nPRODUCT,${P}1,\nPRODUCT_VARIANT,${V}11,DELETE`,
      [],
    ],
    [
      'a variant row after other rows still belongs to the product',
      `TYPE,id,COMMAND\nPRODUCT,${P}1,\nCOLLECTION,x,\n PRODUCT_VARIANT ,${V}11,`,
      [],
    ],
    [
      'the last product of the file',
      `TYPE,id,COMMAND\nPRODUCT,${P}1,\nPRODUCT_VARIANT,${V}11,\nPRODUCT, ${P}2 ,`,
      [`${P}2`],
    ],
    [
      'CREATE, DELETE and unknown commands are not updates',
      `TYPE,id,COMMAND\nPRODUCT,${P}1,CREATE\nPRODUCT,${P}2,DELETE\nPRODUCT,${P}3,MERGE`,
      [],
    ],
    [
      'no product gid: empty, a handle, a variant gid',
      `TYPE,id,COMMAND\nPRODUCT,,\nPRODUCT,12345,\nPRODUCT,${V}1,`,
      [],
    ],
    ['no COMMAND column reads as UPDATE', `TYPE,id\nPRODUCT,${P}1`, [`${P}1`]],
    ['each gid once', `TYPE,id,COMMAND\nPRODUCT,${P}1,\nPRODUCT,${P}1,`, [`${P}1`]],
    ['no TYPE column', `id,COMMAND\n${P}1,`, []],
    [
      // The rows are read in steps of 10,000: a product whose rows end in the next step.
      'a product row last before a step, the next product first after it',
      `TYPE,id,COMMAND\n${'PRODUCT_VARIANT,,\n'.repeat(9_999)}PRODUCT,${P}1,\nPRODUCT,${P}2,\nPRODUCT_VARIANT,,`,
      [`${P}1`],
    ],
  ])('products updated from their product row alone: %s', async (_name, text, expected) => {
    const { headers, rows } = parseCsvText(text);
    expect(await collectProductRowOnlyUpdates(headers, cellsOf(rows))).toEqual(expected);
  });

  it.each<[string, string, string[]]>([
    ['no products column', 'id,title\n1,a', []],
    [
      'gid, duplicate, TAB',
      'id,products\n1,"gid://shopify/Product/1,summer-tee, summer-tee\tsocks"',
      ['summer-tee', 'socks'],
    ],
    [
      'every row, any type or command',
      'TYPE,id,COMMAND,products\nCOLLECTION,1,DELETE,a\nOTHER,2,,"b\nc"\nCOLLECTION,3,,',
      ['a', 'b', 'c'],
    ],
    ['pieces trimmed, empties dropped', 'id,products\n1," x ,, ,\n y"', ['x', 'y']],
  ])('product handles: %s', (_name, text, expected) => {
    const { headers, rows } = parseCsvText(text);
    expect(collectProductHandles(headers, cellsOf(rows))).toEqual(expected);
  });

  it.each<[string, boolean]>([
    ['title,image1Src,TYPE', true],
    ['title,image12Src', true],
    ['title,image1Alt', false],
    ['title,image0Src,imageSrc,image1src', false],
  ])('image columns: %s', (header, expected) => {
    expect(hasImageColumns(header.split(','))).toBe(expected);
  });

  it('products the plan acts on: product rows with a product gid, each once', async () => {
    const { headers, rows } = parseCsvText(
      [
        'title,TYPE,id',
        'Tee,PRODUCT,gid://shopify/Product/1',
        ',PRODUCT_VARIANT,gid://shopify/ProductVariant/11',
        'New,PRODUCT,',
        'Cap,PRODUCT,gid://shopify/Product/2',
        'Hat,PRODUCT,gid://shopify/Product/3',
      ].join('\n'),
    );
    expect(await collectActedProducts(headers, cellsOf(rows), [0, 1, 2, 3, 0, 9])).toEqual([
      'gid://shopify/Product/1',
      'gid://shopify/Product/2',
    ]);
  });

  it('products the plan acts on, read in steps of 10,000 acted rows: the rows either side of a step', async () => {
    const { headers, rows } = tableOf(
      `TYPE,id\nPRODUCT,gid://shopify/Product/1\nPRODUCT,gid://shopify/Product/2\nPRODUCT,gid://shopify/Product/3\nPRODUCT_VARIANT,`,
    );
    const filler = Array<number>(9_999).fill(3);
    const acted = [...filler, 0, 1, ...filler, 2];
    expect(await collectActedProducts(headers, rows, acted)).toEqual([
      'gid://shopify/Product/1',
      'gid://shopify/Product/2',
      'gid://shopify/Product/3',
    ]);
  });
});

// Counts follow the locale's thousands separators.
const n = (v: number) => new Intl.NumberFormat().format(v);

const part = (n: string, lineCount = 1): ImportPlanPart => ({
  mutation: `mutation ${n}`,
  jsonl: `{"${n}":1}\n`,
  lineCount,
});

const productPlan = (over: Partial<ImportPlan> = {}): ImportPlan => ({
  upsert: null,
  delete: null,
  variantDelete: null,
  metafields: null,
  upsertProductCount: 0,
  deleteProductCount: 0,
  variantDeleteCount: 0,
  metafieldsCount: 0,
  skippedRows: 0,
  skippedUnchangedRows: 0,
  unknownMetafields: [],
  coercionErrors: [],
  guardWarnings: [],
  actedRowIndices: [],
  notices: [],
  ...over,
});

const collectionPlan = (over: Partial<CollectionImportPlan> = {}): CollectionImportPlan => ({
  create: null,
  update: null,
  delete: null,
  createCount: 0,
  updateCount: 0,
  deleteCount: 0,
  skippedRows: 0,
  skippedUnchangedRows: 0,
  unknownMetafields: [],
  coercionErrors: [],
  guardWarnings: [],
  actedRowIndices: [],
  membership: [],
  notices: [],
  ...over,
});

describe('steps', () => {
  it.each<[string, Partial<ImportPlan>, string[]]>([
    ['only upsert', { upsert: part('u') }, ['Upsert products']],
    [
      'all four, writes before deletes',
      { variantDelete: part('v'), delete: part('d'), metafields: part('m'), upsert: part('u') },
      ['Upsert products', 'Set metafields', 'Delete products', 'Delete variants'],
    ],
    [
      'upsert, metafields, variant delete',
      { upsert: part('u'), metafields: part('m'), variantDelete: part('v') },
      ['Upsert products', 'Set metafields', 'Delete variants'],
    ],
    ['only delete', { delete: part('d') }, ['Delete products']],
    ['nothing', {}, []],
  ])('products: %s', (_name, over, labels) => {
    expect(productImportSteps(productPlan(over)).map((s) => s.label)).toEqual(labels);
  });

  it("a step carries its part's mutation, lines and line count", () => {
    expect(productImportSteps(productPlan({ metafields: part('m', 7) }))).toEqual([
      { mutation: 'mutation m', jsonl: '{"m":1}\n', label: 'Set metafields', lineCount: 7 },
    ]);
  });

  it.each<[string, Partial<CollectionImportPlan>, string[]]>([
    [
      'create, update, delete',
      { delete: part('d'), update: part('u'), create: part('c') },
      ['Create collections', 'Update collections', 'Delete collections'],
    ],
    ['only update', { update: part('u') }, ['Update collections']],
    ['only delete', { delete: part('d') }, ['Delete collections']],
  ])('collections: %s', (_name, over, labels) => {
    expect(collectionImportSteps(collectionPlan(over)).map((s) => s.label)).toEqual(labels);
  });
});

describe('parts no step runs', () => {
  it('a part-shaped member outside the step order is named; counts and lists are not', () => {
    expect(unknownProductParts(productPlan({ upsert: part('u'), delete: part('d') }))).toEqual([]);
    const newer = {
      ...collectionPlan({ update: part('u') }),
      membershipAdd: part('a'),
      membershipAddCount: 2,
      extra: null,
    };
    expect(unknownCollectionParts(newer)).toEqual(['membershipAdd']);
  });
});

describe('apply labels', () => {
  it.each<[string, ImportPlan | null, string, boolean]>([
    ['no plan', null, 'Apply', false],
    ['zero counts', productPlan(), 'Apply 0 upserts', false],
    ['one upsert', productPlan({ upsertProductCount: 1 }), 'Apply 1 upsert', true],
    ['metafields alone do not enable', productPlan({ metafieldsCount: 3 }), 'Apply 0 upserts · 3 metafields', false],
    [
      'all counts, localised',
      productPlan({ upsertProductCount: 1234, metafieldsCount: 1, deleteProductCount: 2, variantDeleteCount: 1 }),
      `Apply ${n(1234)} upserts · 1 metafield · 2 deletes · 1 del. variant`,
      true,
    ],
    ['only variant deletes', productPlan({ variantDeleteCount: 2 }), 'Apply 0 upserts · 2 del. variants', true],
  ])('products: %s', (_name, plan, label, work) => {
    expect(productApplyLabel(plan)).toBe(label);
    expect(productPlanHasWork(plan)).toBe(work);
  });

  it.each<[string, CollectionImportPlan | null, string, boolean]>([
    ['no plan', null, 'Apply', false],
    ['all unchanged', collectionPlan({ skippedUnchangedRows: 4 }), 'Apply 0 creates · 0 updates', false],
    ['one delete', collectionPlan({ deleteCount: 1 }), 'Apply 0 creates · 0 updates · 1 delete', true],
    [
      'one of each',
      collectionPlan({ createCount: 1, updateCount: 1, deleteCount: 1 }),
      'Apply 1 create · 1 update · 1 delete',
      true,
    ],
    [
      'plural where not one',
      collectionPlan({ createCount: 2, updateCount: 1000, deleteCount: 3 }),
      `Apply 2 creates · ${n(1000)} updates · 3 deletes`,
      true,
    ],
  ])('collections: %s', (_name, plan, label, work) => {
    expect(collectionApplyLabel(plan)).toBe(label);
    expect(collectionPlanHasWork(plan)).toBe(work);
  });
});

describe('file facts and preview rows', () => {
  it.each<[number, number, number, string]>([
    [10, 14, 2048, '10 rows · 14 columns · 2.0 KB'],
    [1, 1, 100, '1 row · 1 column · 0.1 KB'],
    [0, 3, 0, '0 rows · 3 columns · 0.0 KB'],
    [12345, 40, 20_000_000, `${n(12345)} rows · 40 columns · 19531.3 KB`],
  ])('%i rows, %i columns, %i bytes', (rows, columns, bytes, text) => {
    expect(fileSummary(rows, columns, bytes)).toBe(text);
  });

  it.each<[number[] | null, number, string[], number]>([
    [null, 5, ['a', 'b', 'c'], 3],
    [null, 2, ['a', 'b'], 3],
    [[2, 0], 5, ['c', 'a'], 2],
    [[1, 7], 5, ['b'], 1],
    [[2, 7, 1, 0], 2, ['c', 'b'], 3],
    [[], 5, [], 0],
  ])('acted rows %j, %i shown', (acted, limit, shown, total) => {
    expect(previewRows(['a', 'b', 'c'], acted, limit)).toEqual({ shown, total });
  });
});

describe('intake checks', () => {
  it.each<[string, string, string | RegExp | null]>([
    ['empty', '\n\n', EMPTY_CSV_MESSAGE],
    ['id spelled ID', 'ID,title\n1,a', MISSING_ID_PRODUCTS],
    ['header line only', 'id,title', null],
    ['id without TYPE', 'title,id\na,1', null],
    [
      'stray quote names its line and row',
      'id,title\n1,ok\n2,5" pipe\n3,x',
      /^A quote opens in the middle of a cell on line 3 \(row 2\).*2,5" pipe/,
    ],
    ['unterminated quote', 'id,title\n1,"open', /^A quote opened on line 2 \(row 1\) is never closed.*1,"open/],
  ])('%s', (_name, text, expected) => {
    const message = checkParsed(text, tableOf(text), PRODUCTS_INTAKE);
    if (expected instanceof RegExp) expect(message).toMatch(expected);
    else expect(message).toBe(expected);
  });
});

describe('isProductOnlyColumn', () => {
  // What a collections CSV has too tells no kind; every other column the importer writes does.
  it.each<[string, boolean]>([
    ['title', false],
    ['handle', false],
    ['TYPE', false],
    ['HASH', false],
    ['metafields.custom.colour', false],
    ['rules', false],
    ['imageSrc', false],
    ['vendor', true],
    ['variantsCount', true],
    ['inventoryTracked', true],
    ['variantMetafields.custom.size', true],
    ['option1Name', true],
    ['_option2_value', true],
    ['image3Alt', true],
  ])('%j -> %s', (header, only) => {
    expect(isProductOnlyColumn(header)).toBe(only);
  });
});

const COLLECTIONS_CSV =
  'handle,title,descriptionHtml,type,rules,products,TYPE,ORDER,id,HASH,COMMAND\nsummer,Summer,,CUSTOM,,tee,COLLECTION,,gid://shopify/Collection/1,h,UPDATE';
const PRODUCTS_CSV =
  'title,handle,vendor,TYPE,ORDER,id,COMMAND\nTee,tee,Acme,PRODUCT,,gid://shopify/Product/1,UPDATE\n,,,PRODUCT_VARIANT,1,gid://shopify/ProductVariant/2,';
const TRANSLATIONS_CSV =
  "Type,Identification,Field,Locale,Market,Status,Default content,Translated content\nPRODUCT,'123,title,fr,,missing,Tee,";

describe('a file of another kind', () => {
  it.each<[string, string, ReturnType<typeof csvKind>]>([
    ['collections export', COLLECTIONS_CSV, 'collections'],
    ['products export', PRODUCTS_CSV, 'products'],
    ['translations export', TRANSLATIONS_CSV, 'translations'],
    // Without row types the columns only one kind has decide.
    ['collection columns only', 'handle,title,sortOrder,rules,id\nsummer,Summer,MANUAL,,1', 'collections'],
    ['product columns only', 'handle,title,sku,price,option1Name,id\ntee,Tee,T-1,5,Size,1', 'products'],
    ['shared columns only', 'handle,title,id\ntee,Tee,1', null],
    ['a row type of another kind is not guessed at', 'handle,TYPE,id\nx,ORDER_LINE,1', null],
  ])('%s', (_name, text, kind) => {
    const parsed = parseCsvText(text);
    expect(csvKind(parsed.headers, cellsOf(parsed.rows))).toBe(kind);
  });

  it.each<[string, string, typeof PRODUCTS_INTAKE, string | null]>([
    [
      'collections on the product screen',
      COLLECTIONS_CSV,
      PRODUCTS_INTAKE,
      'This is a collections CSV, not a products one: import it on the Collections screen.',
    ],
    [
      'translations on the product screen',
      TRANSLATIONS_CSV,
      PRODUCTS_INTAKE,
      'This is a translations CSV, not a products one: import it on the Translations screen.',
    ],
    [
      'products on the collections screen',
      PRODUCTS_CSV,
      COLLECTIONS_INTAKE,
      'This is a products CSV, not a collections one: import it on the Import screen.',
    ],
    ['its own kind passes', COLLECTIONS_CSV, COLLECTIONS_INTAKE, null],
  ])('%s', (_name, text, intake, message) => {
    expect(checkParsed(text, tableOf(text), intake)).toBe(message);
  });
});

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const flush = () => new Promise((r) => setTimeout(r, 0));

describe('LatestOnly', () => {
  function setup() {
    const runs: { input: string; d: ReturnType<typeof deferred<string>> }[] = [];
    const settled: Outcome<string>[] = [];
    const busy: boolean[] = [];
    const q = new LatestOnly<string, string>(
      (input) => {
        const d = deferred<string>();
        runs.push({ input, d });
        return d.promise;
      },
      (o) => settled.push(o),
      (b) => busy.push(b),
    );
    return { q, runs, settled, busy };
  }

  it('inputs arriving during a build are coalesced into one build of the newest', async () => {
    const { q, runs, settled, busy } = setup();
    q.request('a');
    q.request('b');
    q.request('c');
    expect(runs.map((r) => r.input)).toEqual(['a']);
    runs[0]?.d.resolve('plan a');
    await flush();
    expect(runs.map((r) => r.input)).toEqual(['a', 'c']);
    expect(settled).toEqual([]);
    runs[1]?.d.resolve('plan c');
    await flush();
    expect(settled).toEqual([{ ok: true, value: 'plan c' }]);
    expect(busy.at(-1)).toBe(false);
  });

  it('a superseded failure is not reported; the newest failure is', async () => {
    const { q, runs, settled } = setup();
    q.request('a');
    q.request('b');
    runs[0]?.d.reject('old failure');
    await flush();
    runs[1]?.d.reject('new failure');
    await flush();
    expect(settled).toEqual([{ ok: false, error: 'new failure' }]);
  });

  it('after cancel nothing running reports', async () => {
    const { q, runs, settled, busy } = setup();
    q.request('a');
    q.cancel();
    runs[0]?.d.resolve('plan a');
    await flush();
    expect(settled).toEqual([]);
    expect(busy).toEqual([true, false]);
  });
});

describe('KeptLookup', () => {
  it('answers the same key from the first lookup and asks again for a new key or after a failure', async () => {
    const kept = new KeptLookup<string, number>();
    let asked = 0;
    const ask =
      (fail = false) =>
      () => {
        asked += 1;
        return fail ? Promise.reject(new Error('lookup failed')) : Promise.resolve(asked);
      };
    const same = (a: string, b: string) => a === b;
    expect(await kept.get('file-1', same, ask())).toBe(1);
    expect(await kept.get('file-1', same, ask())).toBe(1);
    expect(await kept.get('file-2', same, ask())).toBe(2);
    await expect(kept.get('file-3', same, ask(true))).rejects.toThrow('lookup failed');
    await flush();
    expect(await kept.get('file-3', same, ask())).toBe(4);
    expect(asked).toBe(4);
  });
});

// One plan build of the product import: the store lookups the planner needs
// (kept for the file and store, so rebuilds do not ask again), then the plan,
// built once more with what the store holds for the products it writes.
import {
  buildImportPlan,
  resolveFilledColumns,
  resolveProductMedia,
  resolveProductVariants,
  resolveTaxonomyCategories,
  resolveVariantProducts,
  type StoreAuth,
} from '@/lib/commands';
import type { ParsedImportFile } from '@/lib/import/intake';
import { KeptLookup } from '@/lib/import/keptLookup';
import type { LinesHolder } from '@/lib/largeMessages/heldLines';
import {
  collectActedProducts,
  collectCategoryNames,
  collectOrphanVariantDeletes,
  collectProductRowOnlyUpdates,
  hasImageColumns,
} from '@/lib/import/lookupsOfFile';
import type {
  CategoryResolution,
  FilledColumns,
  ImportPlan,
  MetafieldDefinition,
  MetaobjectLabelRow,
  ProductMedia,
  ProductVariants,
  VariantProduct,
} from '@/lib/models';

export interface ProductPlanInput {
  file: ParsedImportFile;
  auth: StoreAuth;
  productDefs: MetafieldDefinition[];
  variantDefs: MetafieldDefinition[];
  labels: MetaobjectLabelRow[];
}

type Key = { file: ParsedImportFile; domain: string; token: string };
const sameKey = (a: Key, b: Key) => a.file === b.file && a.domain === b.domain && a.token === b.token;

export class ProductPlanBuilder {
  private readonly categories = new KeptLookup<Key, CategoryResolution[]>();
  private readonly variants = new KeptLookup<Key, VariantProduct[]>();
  private readonly productVariants = new KeptLookup<Key, ProductVariants[]>();
  // Kept for the products asked about too: a rebuild may plan other products.
  private readonly media = new KeptLookup<Key & { products: string }, ProductMedia[]>();
  private readonly filled = new KeptLookup<Key & { products: string }, FilledColumns[]>();

  /** `lines` holds the plans' lines, which stay in the shell. */
  async build(
    { file, auth, productDefs, variantDefs, labels }: ProductPlanInput,
    lines: LinesHolder,
  ): Promise<ImportPlan> {
    const key = { file, domain: auth.domain, token: auth.token };
    const names = collectCategoryNames(file.headers, file.rows);
    const categoryLabels =
      names.length === 0 ? [] : await this.categories.get(key, sameKey, () => resolveTaxonomyCategories(auth, names));
    const gids = collectOrphanVariantDeletes(file.headers, file.rows);
    const variantProducts =
      gids.length === 0 ? [] : await this.variants.get(key, sameKey, () => resolveVariantProducts(auth, gids));
    // Without the store's variant of a product updated from its product row
    // alone, the planner refuses that product rather than replace the variant.
    const products = await collectProductRowOnlyUpdates(file.headers, file.rows);
    const productVariants =
      products.length === 0
        ? []
        : await this.productVariants.get(key, sameKey, () => resolveProductVariants(auth, products));
    const input = {
      headers: file.headers,
      rows: file.rows,
      productMetafieldDefs: productDefs,
      variantMetafieldDefs: variantDefs,
      metaobjectLabels: labels,
      categoryLabels,
      variantProducts,
      productVariants,
    };
    // What only the store knows about the existing products the plan writes: the
    // media their image cells are matched with, and which of their columns hold a
    // value (so the plan names the empty cells that keep it). The plan names the
    // products it writes, these are asked for (kept with the file), and the plan
    // is built again with them.
    const first = await buildImportPlan(input, lines);
    const written = await collectActedProducts(file.headers, file.rows, first.actedRowIndices);
    if (written.length === 0) return first;
    const asked = { ...key, products: written.join('\n') };
    const same = (a: typeof asked, b: typeof asked) => sameKey(a, b) && a.products === b.products;
    const productMedia = hasImageColumns(file.headers)
      ? await this.media.get(asked, same, () => resolveProductMedia(auth, written))
      : undefined;
    const storeFilled = await this.filled.get(asked, same, () => resolveFilledColumns(auth, written));
    return buildImportPlan({ ...input, ...(productMedia ? { productMedia } : {}), storeFilled }, lines);
  }
}

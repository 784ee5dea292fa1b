// One plan build of the product import: the store lookups the planner needs
// (kept for the file and store, so rebuilds do not ask again), then the plan.
import {
  buildImportPlan,
  resolveProductMedia,
  resolveProductVariants,
  resolveTaxonomyCategories,
  resolveVariantProducts,
  type StoreAuth,
} from '@/lib/commands';
import type { ParsedImportFile } from '@/lib/import/intake';
import { KeptLookup } from '@/lib/import/keptLookup';
import {
  collectActedProducts,
  collectCategoryNames,
  collectOrphanVariantDeletes,
  collectProductRowOnlyUpdates,
  hasImageColumns,
} from '@/lib/import/lookupsOfFile';
import type {
  CategoryResolution,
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

  async build({ file, auth, productDefs, variantDefs, labels }: ProductPlanInput): Promise<ImportPlan> {
    const key = { file, domain: auth.domain, token: auth.token };
    const names = collectCategoryNames(file.headers, file.rows);
    const categoryLabels =
      names.length === 0 ? [] : await this.categories.get(key, sameKey, () => resolveTaxonomyCategories(auth, names));
    const gids = collectOrphanVariantDeletes(file.headers, file.rows);
    const variantProducts =
      gids.length === 0 ? [] : await this.variants.get(key, sameKey, () => resolveVariantProducts(auth, gids));
    // Without the store's variant of a product updated from its product row
    // alone, the planner refuses that product rather than replace the variant.
    const products = collectProductRowOnlyUpdates(file.headers, file.rows);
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
    if (!hasImageColumns(file.headers)) return buildImportPlan(input);
    // The image cells of an existing product are matched with the media it has,
    // which only the store knows: the plan names the products it writes, their
    // media are asked for (kept with the file), and the plan is built with them.
    const first = await buildImportPlan(input);
    const written = collectActedProducts(file.headers, file.rows, first.actedRowIndices);
    if (written.length === 0) return first;
    const productMedia = await this.media.get(
      { ...key, products: written.join('\n') },
      (a, b) => sameKey(a, b) && a.products === b.products,
      () => resolveProductMedia(auth, written),
    );
    return buildImportPlan({ ...input, productMedia });
  }
}

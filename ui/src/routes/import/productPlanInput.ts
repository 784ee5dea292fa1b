// One plan build of the product import: the store lookups the planner needs
// (kept for the file and store, so rebuilds do not ask again), then the plan.
import {
  buildImportPlan,
  resolveProductVariants,
  resolveTaxonomyCategories,
  resolveVariantProducts,
  type StoreAuth,
} from '@/lib/commands';
import type { ParsedImportFile } from '@/lib/import/intake';
import { KeptLookup } from '@/lib/import/keptLookup';
import { collectCategoryNames, collectOrphanVariantDeletes, collectProductRowOnlyUpdates } from '@/lib/import/lookupsOfFile';
import type {
  CategoryResolution,
  ImportPlan,
  MetafieldDefinition,
  MetaobjectLabelRow,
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
    return buildImportPlan({
      headers: file.headers,
      rows: file.rows,
      productMetafieldDefs: productDefs,
      variantMetafieldDefs: variantDefs,
      metaobjectLabels: labels,
      categoryLabels,
      variantProducts,
      productVariants,
    });
  }
}

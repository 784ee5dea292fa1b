// What the planners cannot look up themselves, gathered from the parsed rows:
// taxonomy category names, the variants deleted without their product row,
// the products updated from their product row alone, the products whose media
// the plan matches the image cells with, and the product handles of
// collection memberships.
import type { RowCells } from '@/lib/csv/csvTable';
import { nextTurn } from '@/lib/nextTurn';
import { columnIndex, distinct } from './cells';

// Rows read between two turns of the event loop by a scan that reads a cell of every row: a
// few milliseconds of work, where the 100,000 rows of a large file held the page's thread for
// a tenth of a second and more.
const ROWS_PER_TURN = 10_000;

/** The trimmed, non-empty "category" cells of every row, each once. */
export function collectCategoryNames(headers: readonly string[], rows: RowCells): string[] {
  const at = columnIndex(headers, 'category');
  if (at < 0) return [];
  const names: string[] = [];
  for (let r = 0; r < rows.length; r++) {
    const name = rows.cell(r, at).trim();
    if (name !== '') names.push(name);
  }
  return distinct(names);
}

const VARIANT_GID = 'gid://shopify/ProductVariant/';

/**
 * Variant rows marked DELETE that stand before the first product row: nothing
 * in the file says which product they belong to, so the store is asked.
 * Duplicates stay, as the planner pairs them by position.
 */
export function collectOrphanVariantDeletes(headers: readonly string[], rows: RowCells): string[] {
  const type = columnIndex(headers, 'TYPE');
  const id = columnIndex(headers, 'id');
  if (type < 0 || id < 0) return [];
  const command = columnIndex(headers, 'COMMAND');
  const gids: string[] = [];
  for (let r = 0; r < rows.length; r++) {
    const t = rows.cell(r, type).trim();
    if (t === 'PRODUCT') break;
    if (t !== 'PRODUCT_VARIANT') continue;
    if (rows.cell(r, command).trim().toUpperCase() !== 'DELETE') continue;
    const gid = rows.cell(r, id).trim();
    if (gid.startsWith(VARIANT_GID)) gids.push(gid);
  }
  return gids;
}

const PRODUCT_GID = 'gid://shopify/Product/';

/**
 * The products updated from their product row alone: a PRODUCT row with a
 * product gid in "id" and an UPDATE (or empty) command, and no PRODUCT_VARIANT
 * row after it before the next product. The row stands in for the product's
 * only variant, whose gid the file does not hold, so the store is asked. Each
 * gid once. Read in steps that give the event loop its turns.
 */
export async function collectProductRowOnlyUpdates(headers: readonly string[], rows: RowCells): Promise<string[]> {
  const type = columnIndex(headers, 'TYPE');
  const id = columnIndex(headers, 'id');
  if (type < 0 || id < 0) return [];
  const command = columnIndex(headers, 'COMMAND');
  const gids: string[] = [];
  let open: string | null = null; // the gid of the product whose rows are being read, while it qualifies
  const close = () => {
    if (open !== null) gids.push(open);
    open = null;
  };
  for (let r = 0; r < rows.length; r++) {
    if (r > 0 && r % ROWS_PER_TURN === 0) await nextTurn();
    const t = rows.cell(r, type).trim();
    if (t === 'PRODUCT_VARIANT') open = null;
    if (t !== 'PRODUCT') continue;
    close();
    const gid = rows.cell(r, id).trim();
    const cmd = rows.cell(r, command).trim().toUpperCase();
    if (gid.startsWith(PRODUCT_GID) && (cmd === '' || cmd === 'UPDATE')) open = gid;
  }
  close();
  return distinct(gids);
}

/** Whether the file has an image source column ("image1Src", …), whose cells the plan matches with the products' media. */
export function hasImageColumns(headers: readonly string[]): boolean {
  return headers.some((h) => {
    const m = /^image([0-9]+)Src$/.exec(h);
    return m !== null && Number(m[1]) > 0;
  });
}

/**
 * The existing products among the rows a plan acts on: the product gids of
 * those PRODUCT rows, each once. Only these products' media are looked up, so
 * a large file with a few edits asks the store about a few products. Read in
 * steps that give the event loop its turns: a plan of a large file acts on
 * 100,000 rows, read in the task that took its answer.
 */
export async function collectActedProducts(
  headers: readonly string[],
  rows: RowCells,
  acted: readonly number[],
): Promise<string[]> {
  const type = columnIndex(headers, 'TYPE');
  const id = columnIndex(headers, 'id');
  if (type < 0 || id < 0) return [];
  const gids: string[] = [];
  for (const [n, i] of acted.entries()) {
    if (n > 0 && n % ROWS_PER_TURN === 0) await nextTurn();
    if (i >= rows.length || rows.cell(i, type).trim() !== 'PRODUCT') continue;
    const gid = rows.cell(i, id).trim();
    if (gid.startsWith(PRODUCT_GID)) gids.push(gid);
  }
  return distinct(gids);
}

/** The handles named in the "products" column of every row; gids need no lookup. */
export function collectProductHandles(headers: readonly string[], rows: RowCells): string[] {
  const at = columnIndex(headers, 'products');
  if (at < 0) return [];
  const handles: string[] = [];
  for (let r = 0; r < rows.length; r++) {
    for (const piece of rows.cell(r, at).split(/[,\n\t]/)) {
      const handle = piece.trim();
      if (handle !== '' && !handle.startsWith(PRODUCT_GID)) handles.push(handle);
    }
  }
  return distinct(handles);
}

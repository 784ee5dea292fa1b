import { startBulkImport as startBulkImportCommand, startBulkImportOfHeldLines } from '@/lib/commands';
import { keepUploadedLines } from '@/lib/import/uploadedLines';
import { isHeldLines } from '@/lib/largeMessages/heldLines';
import type { BulkOperationDetails, JobMeta } from '@/lib/models';

/**
 * Starts one import step; rejects with the command's error text. `jsonl` is
 * the lines, or the address where the shell holds them. The lines it uploaded
 * are kept, so its result can name the rows of refused lines.
 */
export async function startBulkImport(
  domain: string,
  token: string,
  mutation: string,
  jsonl: string,
  meta?: JobMeta | null,
): Promise<BulkOperationDetails> {
  const start = isHeldLines(jsonl) ? startBulkImportOfHeldLines : startBulkImportCommand;
  const op = await start({ domain, token }, { mutationString: mutation, jsonlContent: jsonl, meta: meta ?? null });
  keepUploadedLines(op.id, jsonl);
  return op;
}

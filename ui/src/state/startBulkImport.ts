import { startBulkImport as startBulkImportCommand } from '@/lib/commands';
import { keepUploadedLines } from '@/lib/import/uploadedLines';
import type { BulkOperationDetails, JobMeta } from '@/lib/models';

/**
 * Starts one import step; rejects with the command's error text. The lines
 * it uploaded are kept, so its result can name the rows of refused lines.
 */
export async function startBulkImport(
  domain: string,
  token: string,
  mutation: string,
  jsonl: string,
  meta?: JobMeta | null,
): Promise<BulkOperationDetails> {
  const op = await startBulkImportCommand(
    { domain, token },
    { mutationString: mutation, jsonlContent: jsonl, meta: meta ?? null },
  );
  keepUploadedLines(op.id, jsonl);
  return op;
}

import { startBulkImportCommand } from '@/lib/commands';
import type { BulkOperationDetails, JobMeta } from '@/lib/models';

/** Starts one import step; rejects with the command's error text. */
export function startBulkImport(
  domain: string,
  token: string,
  mutation: string,
  jsonl: string,
  meta?: JobMeta | null,
): Promise<BulkOperationDetails> {
  return startBulkImportCommand({ domain, token }, { mutationString: mutation, jsonlContent: jsonl, meta: meta ?? null });
}

// The membership step of a collections import: ordinary add/remove calls after the bulk steps.
// Its outcome reaches the user as a notification, since the screen that started it may be gone.
import { applyCollectionMembership } from '@/lib/commands';
import { errorText } from '@/lib/errors';
import type { CollectionMembershipChange, MembershipApplyResult } from '@/lib/models';
import { notify } from '@/lib/notify';

export function membershipNotice(r: MembershipApplyResult): { title: string; body: string } {
  const done = `${r.addedCount} product${r.addedCount === 1 ? '' : 's'} added, ${r.removedCount} removed.`;
  if (r.errors.length === 0) return { title: 'Collection membership applied', body: done };
  return { title: 'Collection membership applied with errors', body: `${done} ${r.errors.join(' ')}` };
}

export async function runMembership(
  domain: string,
  token: string,
  membership: CollectionMembershipChange[],
): Promise<MembershipApplyResult | null> {
  try {
    const result = await applyCollectionMembership({ domain, token }, membership);
    const n = membershipNotice(result);
    void notify(n.title, n.body);
    return result;
  } catch (e) {
    const text = errorText(e);
    console.error('[runMembership] apply_collection_membership failed:', text);
    void notify('Collection membership failed', text);
    return null;
  }
}

import { getAccessScopes, type StoreAuth } from '@/lib/commands';

/** The access scopes of the store's token, asked of the store on every call (no cache). */
export function fetchAccessScopes(auth: StoreAuth): Promise<string[]> {
  return getAccessScopes(auth);
}

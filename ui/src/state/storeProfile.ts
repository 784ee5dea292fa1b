import type { StoreDetails } from '@/lib/models';
import type { StoreRecord } from '@/lib/storeRecord';

/**
 * The record overlaid with a fresh profile, keeping its own id (and so its
 * initials and colours). An answer that changes nothing gives back the same
 * record, so that a refresh every minute re-renders nothing.
 */
export function mergeProfile(base: StoreRecord, details: StoreDetails): StoreRecord {
  const merged: StoreRecord = { ...base, ...details, id: base.id };
  const keys = Object.keys(merged) as Array<keyof StoreRecord>;
  const same = keys.length === Object.keys(base).length && keys.every((k) => Object.is(merged[k], base[k]));
  return same ? base : merged;
}

/** An answer sent for `sent` applies only while that store, with that token, is open. */
export function isSameSession(now: StoreRecord | null, sent: StoreRecord): boolean {
  return now !== null && now.id === sent.id && now.token === sent.token;
}

// Records exchanged with the native commands, in their JSON form. Their types are written from the
// native record tables into generated/records.ts (scripts/gen-records.sh); this file adds the names
// the screens know them by.
export type * from './generated/records';
export type {
  MembershipChange as CollectionMembershipChange,
  StoreMembers as CollectionMembers,
} from './generated/records';

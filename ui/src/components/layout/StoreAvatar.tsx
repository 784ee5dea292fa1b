import type { StoreRecord } from '@/lib/storeRecord';

export function StoreAvatar({ store, size = 26 }: { store: Pick<StoreRecord, 'initials' | 'grad'>; size?: number }) {
  const [from, to] = store.grad ?? ['#888', '#666'];
  return (
    <div
      data-slot="store-avatar"
      className="flex shrink-0 items-center justify-center font-semibold text-white select-none"
      style={{
        width: size,
        height: size,
        borderRadius: size <= 28 ? 7 : 8,
        background: `linear-gradient(135deg, ${from}, ${to})`,
        fontSize: size * 0.46,
      }}
    >
      {store.initials}
    </div>
  );
}

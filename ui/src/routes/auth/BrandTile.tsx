import { Store } from 'lucide-react';

/** The brand tile at the top of the picker and the connect form. */
export function BrandTile() {
  return (
    <div className="flex size-12 items-center justify-center rounded-xl bg-linear-135 from-[#16a34a] to-[#0f7d3a] text-white shadow-sm">
      <Store className="size-6" />
    </div>
  );
}

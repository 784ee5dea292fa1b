export type AccentName = 'violet' | 'emerald' | 'blue' | 'rose';

/** Primary colour of each accent in the light and the dark theme. */
export const ACCENT_COLORS: Record<AccentName, { light: string; dark: string }> = {
  violet: { light: 'oklch(0.55 0.22 295)', dark: 'oklch(0.68 0.18 295)' },
  emerald: { light: 'oklch(0.55 0.15 155)', dark: 'oklch(0.68 0.15 155)' },
  blue: { light: 'oklch(0.55 0.20 255)', dark: 'oklch(0.68 0.18 255)' },
  rose: { light: 'oklch(0.58 0.22 15)', dark: 'oklch(0.70 0.18 15)' },
};

/** The accents as the settings screen offers them, in order. */
export const ACCENT_OPTIONS: ReadonlyArray<{ name: AccentName; label: string; swatch: string }> = [
  { name: 'violet', label: 'Violet', swatch: '#7c3aed' },
  { name: 'emerald', label: 'Emerald', swatch: '#16a34a' },
  { name: 'blue', label: 'Blue', swatch: '#2563eb' },
  { name: 'rose', label: 'Rose', swatch: '#e11d48' },
];

/** The primary colour for an accent name; an unknown name is drawn as violet. */
export function accentPrimary(accent: string, dark: boolean): string {
  const colors = Object.hasOwn(ACCENT_COLORS, accent) ? ACCENT_COLORS[accent as AccentName] : ACCENT_COLORS.violet;
  return dark ? colors.dark : colors.light;
}

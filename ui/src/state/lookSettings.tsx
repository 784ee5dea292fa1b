// The look of the interface: theme, accent colour and text density. Read from
// the settings file at start-up, written back on every change.
import { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from 'react';
import { getSettingsStore } from '@/lib/storeService';

export type Density = 'compact' | 'comfortable';

export interface Look {
  dark: boolean;
  accent: string;
  density: Density;
}

export interface LookSettings extends Look {
  toggleTheme: (dark: boolean) => void;
  updateAccent: (accent: string) => void;
  updateDensity: (density: Density) => void;
}

const LookContext = createContext<LookSettings | null>(null);
/** Start-up hands the stored look over through this; nothing else uses it. */
const AdoptLookContext = createContext<((look: Partial<Look>) => void) | null>(null);

function systemPrefersDark(): boolean {
  try {
    return window.matchMedia('(prefers-color-scheme: dark)').matches;
  } catch {
    return false;
  }
}

async function savePreference(key: string, value: string, failure: string): Promise<void> {
  try {
    const settings = await getSettingsStore();
    await settings.set(key, value);
    await settings.save();
  } catch (e) {
    console.error(failure, e);
  }
}

export function LookSettingsProvider({ children }: { children: ReactNode }) {
  const [look, setLook] = useState<Look>(() => ({ dark: systemPrefersDark(), accent: 'violet', density: 'compact' }));

  const adopt = useCallback((stored: Partial<Look>) => setLook((now) => ({ ...now, ...stored })), []);

  const toggleTheme = useCallback((dark: boolean) => {
    setLook((now) => ({ ...now, dark }));
    void savePreference('theme', dark ? 'dark' : 'light', 'Failed to save theme setting:');
  }, []);

  const updateAccent = useCallback((accent: string) => {
    setLook((now) => ({ ...now, accent }));
    void savePreference('accent', accent, 'Failed to save accent setting:');
  }, []);

  const updateDensity = useCallback((density: Density) => {
    setLook((now) => ({ ...now, density }));
    void savePreference('density', density, 'Failed to save density setting:');
  }, []);

  const value = useMemo<LookSettings>(
    () => ({ ...look, toggleTheme, updateAccent, updateDensity }),
    [look, toggleTheme, updateAccent, updateDensity],
  );

  return (
    <AdoptLookContext.Provider value={adopt}>
      <LookContext.Provider value={value}>{children}</LookContext.Provider>
    </AdoptLookContext.Provider>
  );
}

export function useLookSettings(): LookSettings {
  const ctx = useContext(LookContext);
  if (!ctx) throw new Error('useLookSettings must be used within a StoreProvider');
  return ctx;
}

export function useAdoptLook(): (look: Partial<Look>) => void {
  const ctx = useContext(AdoptLookContext);
  if (!ctx) throw new Error('useAdoptLook must be used within a StoreProvider');
  return ctx;
}

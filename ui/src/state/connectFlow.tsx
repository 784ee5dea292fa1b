// The connect screen's own state: which view it shows, the credentials being
// verified, the last failure and the shop text to prefill. What changes the
// current store (opening, disconnecting, reauthenticating) lives with the
// stores and moves this flow through the steps below.
import { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from 'react';

export type AuthStep = 'select' | 'connect' | 'connecting';

export interface Credentials {
  domain: string;
  token: string;
}

export interface ConnectFlow {
  authStep: AuthStep;
  connectingCredentials: Credentials | null;
  authError: string | null;
  prefilledShop: string | null;
  setAuthStep: (step: AuthStep) => void;
  connectStore: (domain: string, token: string) => void;
  handleAuthFailure: (error: string) => void;
}

/** The moves of the flow that follow changes of the stores. */
export interface ConnectFlowSteps {
  /** The view start-up chose. */
  startAt: (step: AuthStep) => void;
  /** The form opens fresh, prefilled when a shop is given. */
  openForm: (prefill?: string) => void;
  /** A store was opened: a failure of an earlier attempt is no longer news. */
  clearError: () => void;
  /** The verified store was added. */
  connected: () => void;
  /** The last store was removed: only the form is left. */
  noStoresLeft: () => void;
}

const ConnectFlowContext = createContext<ConnectFlow | null>(null);
const ConnectFlowStepsContext = createContext<ConnectFlowSteps | null>(null);

export function ConnectFlowProvider({ children }: { children: ReactNode }) {
  const [authStep, setStep] = useState<AuthStep>('select');
  const [connectingCredentials, setConnectingCredentials] = useState<Credentials | null>(null);
  const [authError, setAuthError] = useState<string | null>(null);
  const [prefilledShop, setPrefilledShop] = useState<string | null>(null);

  // Back to the picker ends the failed attempt the form was showing.
  const setAuthStep = useCallback((step: AuthStep) => {
    if (step === 'select') setAuthError(null);
    setStep(step);
  }, []);

  const connectStore = useCallback((domain: string, token: string) => {
    setAuthError(null);
    setConnectingCredentials({ domain, token });
    setStep('connecting');
    setPrefilledShop(null);
  }, []);

  const handleAuthFailure = useCallback((error: string) => {
    setAuthError(error);
    setStep('connect');
    setConnectingCredentials(null);
  }, []);

  const steps = useMemo<ConnectFlowSteps>(
    () => ({
      startAt: setStep,
      openForm: (prefill) => {
        if (prefill !== undefined) setPrefilledShop(prefill);
        setAuthError(null);
        setStep('connect');
      },
      clearError: () => setAuthError(null),
      connected: () => setConnectingCredentials(null),
      noStoresLeft: () => setStep('connect'),
    }),
    [],
  );

  const value = useMemo<ConnectFlow>(
    () => ({
      authStep,
      connectingCredentials,
      authError,
      prefilledShop,
      setAuthStep,
      connectStore,
      handleAuthFailure,
    }),
    [authStep, connectingCredentials, authError, prefilledShop, setAuthStep, connectStore, handleAuthFailure],
  );

  return (
    <ConnectFlowStepsContext.Provider value={steps}>
      <ConnectFlowContext.Provider value={value}>{children}</ConnectFlowContext.Provider>
    </ConnectFlowStepsContext.Provider>
  );
}

export function useConnectFlow(): ConnectFlow {
  const ctx = useContext(ConnectFlowContext);
  if (!ctx) throw new Error('useConnectFlow must be used within a StoreProvider');
  return ctx;
}

export function useConnectFlowSteps(): ConnectFlowSteps {
  const ctx = useContext(ConnectFlowStepsContext);
  if (!ctx) throw new Error('useConnectFlowSteps must be used within a StoreProvider');
  return ctx;
}

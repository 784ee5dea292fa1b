// The interface's global state, in small providers so that a screen
// re-renders only for the part it reads: the look settings, the connect
// flow, the stores with the open one, its job list and its status. Screens
// read them with useLookSettings, useConnectFlow, useStores, useActiveStore,
// useJobs, useJobActions and useStoreStatus. Sits inside the query cache's
// provider, which holds the polled reads.
import type { ReactNode } from 'react';
import { ConnectFlowProvider } from './connectFlow';
import { JobListProvider } from './jobList';
import { LookSettingsProvider } from './lookSettings';
import { StoreStatusProvider } from './storeStatus';
import { StoresProvider } from './stores';

export function StoreProvider({ children }: { children: ReactNode }) {
  return (
    <LookSettingsProvider>
      <ConnectFlowProvider>
        <StoresProvider>
          <JobListProvider>
            <StoreStatusProvider>{children}</StoreStatusProvider>
          </JobListProvider>
        </StoresProvider>
      </ConnectFlowProvider>
    </LookSettingsProvider>
  );
}

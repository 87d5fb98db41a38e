// Driving the sync status widget in tests: its connection, its button and its popover.
import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { afterEach, beforeEach, vi } from 'vitest';
import { useConnectivityStore } from '../cloud/connectivity';
import { useSyncStore } from '../local-data/sync_store';

export const setConnected = (flag: boolean) =>
  act(() => {
    useConnectivityStore.setState({ isOnline: true, serverReachable: flag, isConnected: flag });
  });
export const sync = () => useSyncStore.getState();
export const button = () => screen.getByTestId('sync-status-widget').querySelector('button')!;
export const openPopover = () => fireEvent.click(button());

/** Each test starts with a fresh sync store and no connection. */
export function freshSyncStateEachTest(): void {
  beforeEach(() => {
    useSyncStore.setState(useSyncStore.getInitialState());
    useConnectivityStore.setState({ isOnline: true, serverReachable: false, isConnected: false });
  });
  afterEach(() => {
    cleanup();
    vi.restoreAllMocks();
  });
}

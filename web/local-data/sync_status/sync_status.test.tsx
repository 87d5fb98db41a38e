// The sync status widget and the conflict dialog over the real SyncStore and connectivity store.
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { button, freshSyncStateEachTest, openPopover, setConnected, sync } from '../../test/sync_widget';
import type { SyncConflict } from '../sync_store';
import { SyncStatusWidget } from './sync_status_widget';

const conflict = (i: number): SyncConflict => ({
  table_name: i % 2 ? 'products' : 'unknown_table',
  record_id: `record-${String(i).padStart(4, '0')}-xyz`,
  reason: i === 0 ? '' : `alasan ${i}`,
  resolution: i % 2 ? 'server_wins' : 'rejected',
  rejectedAt: Date.UTC(2025, 2, 1, 3, 4, 5),
});

freshSyncStateEachTest();

describe('SyncStatusWidget', () => {
  it.each<[string, boolean, () => void, string, string]>([
    ['offline with waiting rows', false, () => sync().setPending(3), 'Offline (3)', 'grey'],
    ['offline, nothing waiting', false, () => sync().setSynced(), 'Offline', 'grey'],
    ['the engine saw the connection drop', true, () => sync().setStatus('offline'), 'Offline', 'grey'],
    ['a failed run', true, () => sync().setError('Push gagal: 500'), 'Error', 'red'],
    ['sending', true, () => sync().setStatus('pushing'), 'Mengunggah...', 'blue'],
    ['receiving', true, () => sync().setStatus('pulling'), 'Mengunduh...', 'blue'],
    ['waiting rows', true, () => sync().setPending(2), '2 pending', 'amber'],
    ['in step', true, () => sync().setSynced(), 'Tersinkron', 'green'],
  ])('shows %s', (_what, connected, act_, label, tone) => {
    setConnected(connected);
    act(act_);
    render(<SyncStatusWidget />);
    expect(button().textContent).toBe(label);
    expect(button().dataset.tone).toBe(tone);
    openPopover();
    const popover = screen.getByRole('dialog', { name: 'Status sinkronisasi' });
    expect(within(popover).getByText('Belum terdaftar')).toBeTruthy();
    expect(within(popover).getByText('Sync Sekarang').closest('button')!.disabled).toBe(!connected);
  });

  it('lists refused changes, caps the badge and opens the dialog with the stored twenty', () => {
    setConnected(true);
    act(() => sync().addConflicts(Array.from({ length: 120 }, (_, i) => conflict(i))));
    render(<SyncStatusWidget />);
    expect(screen.getByTestId('sync-rejected-badge').textContent).toBe('99+');
    expect(button().title).toBe('120 perubahan ditolak server — klik untuk lihat');

    openPopover();
    const popover = screen.getByRole('dialog', { name: 'Status sinkronisasi' });
    expect(within(popover).getByText('120 perubahan ditolak')).toBeTruthy();
    expect(within(popover).getAllByRole('listitem')).toHaveLength(5);
    expect(within(popover).getAllByRole('listitem')[1].textContent).toBe('products · record-0 · alasan 1');
    expect(within(popover).getByText('...dan 15 lainnya')).toBeTruthy();

    fireEvent.click(within(popover).getByText('Lihat detail'));
    expect(screen.queryByRole('dialog', { name: 'Status sinkronisasi' })).toBeNull();
    const dialog = screen.getByRole('dialog', { name: 'Konflik Sinkronisasi' });
    expect(within(dialog).getByText('120 perubahan ditolak server karena LWW (Last-Writer-Wins)')).toBeTruthy();
    const items = within(dialog).getAllByTestId('sync-conflict-item');
    expect(items).toHaveLength(20);
    // A table without a label shows its name; a missing reason has its own words.
    expect(items[0].textContent).toContain('unknown_table');
    expect(items[0].textContent).toContain('Tidak ada alasan dari server');
    expect(items[0].textContent).toContain('Ditolak server');
    expect(items[1].textContent).toContain('Produk');
    expect(items[1].textContent).toContain('Server menang (versi server lebih baru)');

    fireEvent.click(within(dialog).getByText('Bersihkan Semua'));
    expect(screen.queryByRole('dialog', { name: 'Konflik Sinkronisasi' })).toBeNull();
    expect(screen.queryByTestId('sync-rejected-badge')).toBeNull();
  });

  it('keeps the dialog open after the last conflict is acknowledged; a press outside closes the popover', () => {
    setConnected(true);
    act(() => sync().addConflicts([conflict(1)]));
    render(<SyncStatusWidget />);
    openPopover();
    fireEvent.click(screen.getByText('Lihat detail'));
    fireEvent.click(screen.getByTitle('Tandai sudah dipahami'));
    expect(screen.getByText('Tidak ada konflik tersisa')).toBeTruthy();
    expect(screen.queryByText('Bersihkan Semua')).toBeNull();
    expect(screen.queryByTestId('sync-rejected-badge')).toBeNull();
    fireEvent.mouseDown(screen.getByTestId('sync-conflict-backdrop'));
    expect(screen.queryByRole('dialog', { name: 'Konflik Sinkronisasi' })).toBeNull();

    openPopover();
    expect(screen.getByRole('dialog', { name: 'Status sinkronisasi' })).toBeTruthy();
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole('dialog', { name: 'Status sinkronisasi' })).toBeNull();
  });
});

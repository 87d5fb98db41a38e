import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { openConfirmModal } from './confirm_modal';
import { confirmDialog, DialogHost, promptDialog } from './dialog_host';

afterEach(cleanup);

describe('DialogHost', () => {
  it('a prompt below its minimum length stays open with the error, then answers the trimmed text', async () => {
    render(<DialogHost />);
    const answer = promptDialog({ title: 'Alasan', minLength: 10 });
    const field = await screen.findByRole('textbox');
    fireEvent.change(field, { target: { value: '  123456789   ' } });
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(screen.getByRole('alert').textContent).toBe('Minimal 10 karakter');
    fireEvent.change(field, { target: { value: '  1234567890 ' } });
    expect(screen.queryByRole('alert')).toBeNull();
    fireEvent.click(screen.getByText('Konfirmasi'));
    await expect(answer).resolves.toBe('1234567890');
  });

  it('a multi-line prompt confirms on Ctrl+Enter only; a new dialog replaces the shown one', async () => {
    render(<DialogHost />);
    const first = promptDialog({ title: 'Catatan', multiline: true });
    const area = await screen.findByRole('textbox');
    fireEvent.change(area, { target: { value: 'a' } });
    fireEvent.keyDown(area, { key: 'Enter' });
    expect(screen.queryByRole('textbox')).not.toBeNull();
    const second = confirmDialog({ title: 'Hapus?', danger: true });
    await expect(first).resolves.toBeNull();
    expect(await screen.findByText('Ya, lanjutkan')).toBeTruthy();
    fireEvent.keyDown(document, { key: 'Escape' });
    await expect(second).resolves.toBe(false);
  });
});

describe('openConfirmModal', () => {
  it.each([
    ['the confirm button', () => fireEvent.click(screen.getByText('Ya, Lanjutkan')), true],
    ['the focused button (what Enter presses)', () => fireEvent.click(document.activeElement as HTMLElement), true],
    ['Escape', () => fireEvent.keyDown(document, { key: 'Escape' }), false],
    ['the backdrop', () => fireEvent.mouseDown(screen.getByTestId('confirm-backdrop')), false],
    ['the close button', () => fireEvent.click(screen.getByLabelText('Tutup')), false],
  ])('%s answers %s and removes the modal', async (_name, act, expected) => {
    const answer = openConfirmModal({ title: 'Lanjutkan?' });
    expect(document.activeElement?.textContent).toBe('Ya, Lanjutkan');
    act();
    await expect(answer).resolves.toBe(expected);
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });
});

// The PIN dialog's keypad and what it says for each answer of the PIN sign-in.
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { pinOwnerRole } from '../customers_api';
import { OwnerManagerPinDialog } from './owner_manager_pin_dialog';

vi.mock('../customers_api', () => ({ pinOwnerRole: vi.fn() }));
const signInByPin = vi.mocked(pinOwnerRole);

afterEach(() => {
  cleanup();
  signInByPin.mockReset();
});

function open() {
  const verified = vi.fn();
  render(<OwnerManagerPinDialog onVerified={verified} onClose={() => undefined} />);
  return verified;
}

const press = (...keys: string[]) => keys.forEach((k) => fireEvent.click(screen.getByRole('button', { name: k })));
const filled = () => Number(screen.getByLabelText('PIN').getAttribute('data-filled'));

const refusal = (status: number | undefined, error?: string) =>
  Object.assign(new Error('request failed'), status ? { response: { status, data: error ? { error } : {} } } : {});

describe('the owner or manager PIN dialog', () => {
  it('fills a dot per digit; Clear empties and ⌫ takes the last one back', () => {
    open();
    press('1', '2', '3');
    expect(filled()).toBe(3);
    press('⌫');
    expect(filled()).toBe(2);
    press('Clear');
    expect(filled()).toBe(0);
    expect(signInByPin).not.toHaveBeenCalled();
  });

  it("hands an owner's or manager's PIN back, and nothing else", async () => {
    signInByPin.mockResolvedValueOnce('Manager');
    const verified = open();
    press('8', '6', '4', '2', '0', '0');
    await waitFor(() => expect(verified).toHaveBeenCalledWith('864200'));
    expect(signInByPin).toHaveBeenCalledWith('864200');
  });

  it.each([
    ['a cashier', () => Promise.resolve('Cashier'), 'PIN harus milik Owner/Manager'],
    ['"manager" in other letters', () => Promise.resolve('manager'), 'PIN harus milik Owner/Manager'],
    ['a refused PIN (422)', () => Promise.reject(refusal(422, 'Kode organisasi atau PIN salah')), 'PIN salah'],
    ['a malformed PIN (400)', () => Promise.reject(refusal(400)), 'PIN salah'],
    ['a lock-out (429)', () => Promise.reject(refusal(429, 'Terlalu banyak percobaan')), 'Terlalu banyak percobaan'],
    ['a server fault without text', () => Promise.reject(refusal(500)), 'Gagal'],
    ['no connection', () => Promise.reject(refusal(undefined)), 'Gagal'],
  ])('%s gives its text and empties the digits', async (_what, answer, text) => {
    signInByPin.mockImplementationOnce(answer);
    const verified = open();
    press('1', '1', '2', '2', '3', '3');
    expect(await screen.findByText(text)).toBeTruthy();
    expect(filled()).toBe(0);
    expect(verified).not.toHaveBeenCalled();
    press('4');
    expect(screen.queryByText(text)).toBeNull();
  });
});

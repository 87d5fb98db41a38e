// The success screen's receipt preview and its print button.
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { computeTotals } from '../cart/cart_math';
import { type PaidSale, SuccessView } from './success_view';

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const totals = computeTotals({
  subtotal: 40000,
  taxConfig: { ppn_rate: 0.1, tax_type: 'ppn' },
  promoDiscount: 0,
  pointsValue: 0,
  pointsChosen: 0,
  pointsBalance: 0,
});

const paidSale = (over: Partial<PaidSale>): PaidSale => ({
  result: null,
  method: 'qris',
  cashReceived: 0,
  totals,
  promos: [],
  newSale: false,
  ...over,
});

const receiptRows = () =>
  within(screen.getByTestId('receipt-view'))
    .getAllByText(/./, { selector: 'div > span:first-child' })
    .map((label) => `${label.textContent} ${label.nextElementSibling?.textContent ?? ''}`.replace(/\s+/g, ' '));

describe('the success screen', () => {
  it('shows a gateway sale the service could not read back by its id and amount, and prints it', async () => {
    const print = vi.spyOn(window, 'print').mockImplementation(() => undefined);
    render(
      <SuccessView
        paid={paidSale({
          result: {
            receipt: { id: 'trx-dibayar', subtotal: 40000, tax_amount: 4000, total: 44000 },
            pointsEarned: 0,
            pointsBalance: 0,
            earnDescription: '',
            invoiceNumber: null,
          },
        })}
        onNew={() => undefined}
      />,
    );
    const rows = receiptRows();
    expect(rows).toContain('No. trx-dibayar');
    expect(rows).toContain('TOTAL Rp 44.000');
    const button = screen.getByRole('button', { name: /Cetak Struk/ });
    expect((button as HTMLButtonElement).disabled).toBe(false);
    fireEvent.click(button);
    await waitFor(() => expect(print).toHaveBeenCalledTimes(1));
    expect(document.getElementById('thermal-print')?.textContent).toMatch(/No\.\s+trx-dibayar/);
  });
});

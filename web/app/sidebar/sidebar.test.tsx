import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { Home } from 'lucide-react';
import { afterEach, describe, expect, it } from 'vitest';
import { useCartStore } from '../../shared/cart_store';
import type { MenuEntryDeclaration } from '../../shared/feature';
import { MenuEntryBadge, Sidebar } from './sidebar';

afterEach(() => {
  cleanup();
  useCartStore.getState().clear();
  localStorage.clear();
});

const entryWith = (look: 'count' | 'unread'): MenuEntryDeclaration => ({
  id: 'x',
  label: 'X',
  icon: Home,
  group: 'ops',
  position: 10,
  badge: { useCount: () => 0, look },
});

describe('the sidebar badges', () => {
  it.each<['count' | 'unread', number, boolean, string | null]>([
    ['count', 3, false, '3'],
    ['count', 3, true, null],
    ['count', 0, false, null],
    ['unread', 7, false, '7'],
    ['unread', 120, false, '99+'],
    ['unread', 0, false, null],
  ])('a %s badge of %i, collapsed %s, reads %s', (look, count, collapsed, text) => {
    const { container } = render(<MenuEntryBadge entry={entryWith(look)} collapsed={collapsed} count={count} />);
    expect(container.textContent || null).toBe(text);
  });

  it('marks unread messages with a dot while collapsed', () => {
    render(<MenuEntryBadge entry={entryWith('unread')} collapsed count={5} />);
    expect(screen.getByLabelText('5 pesan belum dibaca').textContent).toBe('');
  });

  it('counts the cart on the cashier entry, and not while collapsed', () => {
    render(<Sidebar />);
    const cashier = () => document.querySelector('[data-screen-id="pos"]')!;
    expect(cashier().textContent).toBe('Kasir (POS)');
    act(() => {
      const line = { productId: 'p', categoryId: null, name: 'Kopi', variantName: '', price: 1000 };
      useCartStore.getState().addItem({ ...line, variantId: 'a' });
      useCartStore.getState().addItem({ ...line, variantId: 'a' });
      useCartStore.getState().addItem({ ...line, variantId: 'b' });
    });
    expect(cashier().textContent).toBe('Kasir (POS)3');
    fireEvent.click(screen.getByLabelText('Persempit sidebar'));
    expect(cashier().textContent).toBe('');
  });
});

// The categories page against the real server: a category without a colour, a fractional
// order, and a delete that leaves the category's products without one.
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { useOwnServer } from '../test/own_server';
import { AppToaster } from '../ui/app_toaster';
import type { Category, Product } from './catalogue_api';
import { CategoriesPage } from './categories_page';

// A server of its own: what this file changes must not reach other files' catalogues.
const own = useOwnServer();

async function serverCategory(name: string): Promise<Category | undefined> {
  return (await own.call<{ data: Category[] }>('/categories?per_page=500')).data.find((c) => c.name === name);
}

function renderPage() {
  own.signInAs(own.owner);
  render(
    <>
      <CategoriesPage />
      <AppToaster />
    </>,
  );
}

describe('the categories page', () => {
  it('draws a category without a colour in grey and saves the first palette colour on edit', async () => {
    const made = await own.call<Category>('/categories', 'POST', { name: 'Tanpa Warna', sort_order: 9 });
    expect(made.color).toBeNull();
    renderPage();
    const card = await screen.findByTestId(`category-${made.id}`);
    const tile = within(card).getByTestId('category-tile');
    expect(tile.style.background).toBe('rgba(107, 114, 128, 0.125)');
    expect((tile.firstElementChild as HTMLElement).style.background).toBe('rgb(107, 114, 128)');
    expect(within(card).getByText('Urutan: 9')).toBeTruthy();

    fireEvent.click(within(card).getByRole('button', { name: 'Edit' }));
    const form = await screen.findByRole('dialog', { name: 'Edit Kategori' });
    expect(within(form).getByRole('radio', { name: '#1A6FE8' }).getAttribute('aria-checked')).toBe('true');
    fireEvent.click(within(form).getByRole('button', { name: 'Simpan' }));
    await screen.findByText('Diperbarui');
    expect((await serverCategory('Tanpa Warna'))?.color).toBe('#1A6FE8');
  });

  it('saves an order of 2.7 as 2', async () => {
    renderPage();
    fireEvent.click(await screen.findByRole('button', { name: 'Tambah' }));
    const form = await screen.findByRole('dialog', { name: 'Tambah Kategori' });
    fireEvent.change(within(form).getByLabelText('Nama *'), { target: { value: '  Roti  ' } });
    fireEvent.click(within(form).getByRole('radio', { name: '#EC4899' }));
    fireEvent.change(within(form).getByLabelText('Urutan'), { target: { value: '2.7' } });
    fireEvent.click(within(form).getByRole('button', { name: 'Tambah' }));
    await screen.findByText('Ditambahkan');
    const saved = await serverCategory('Roti');
    expect({ sort_order: saved?.sort_order, color: saved?.color }).toEqual({ sort_order: 2, color: '#EC4899' });
  });

  it('leaves the products of a deleted category without one', async () => {
    const category = await own.call<Category>('/categories', 'POST', { name: 'Musiman', color: '#F97316' });
    const product = await own.call<Product>('/products', 'POST', {
      name: 'Es Campur',
      price: 12_000,
      category_id: category.id,
    });
    renderPage();
    const card = await screen.findByTestId(`category-${category.id}`);
    fireEvent.click(within(card).getByRole('button', { name: 'Hapus' }));
    const dialog = await screen.findByRole('dialog', { name: 'Hapus "Musiman"?' });
    expect(within(dialog).getByText('Produk yang menggunakan kategori ini akan menjadi tanpa kategori.')).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('button', { name: 'Hapus' }));
    await screen.findByText('"Musiman" dihapus');
    await waitFor(() => expect(screen.queryByTestId(`category-${category.id}`)).toBeNull());
    const after = (await own.call<{ data: Product[] }>('/products?search=Es%20Campur')).data.find(
      (p) => p.id === product.id,
    );
    expect(after?.category_id).toBeNull();
    expect(after?.category_name).toBeNull();
  });
});

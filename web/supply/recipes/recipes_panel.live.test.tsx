// The recipes against their own server: a spoon of a material kept in kilograms converts by
// itself, a bottle asks for its factor and stores 1/m, a line the server cannot cost flags the
// HPP until its factor is set, and the HPP reaches the product (through the approval gate for
// a cashier).
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { Toaster } from 'react-hot-toast';
import { beforeAll, describe, expect, it } from 'vitest';
import { outletIds, signIn, type SignedIn, testServer } from '../../test/helpers';
import { useOwnServer } from '../../test/own_server';
import { RecipesPanel } from './recipes_panel';

const WAIT = { timeout: 8000 };

describe('the recipes', () => {
  const own = useOwnServer();
  let outlet: string;
  let cashier: SignedIn;
  const material = (name: string, unit: string, cost: number) =>
    own.call<{ id: string }>('/ingredients', 'POST', { outlet_id: outlet, name, unit, cost_per_unit: cost });
  const product = (name: string) => own.call<{ id: string }>('/products', 'POST', { name, price: 25000 });
  const costOf = async (id: string) => {
    const list = await own.call<{ data: { id: string; variants: { cost: number }[] }[] }>('/products?per_page=500');
    return list.data.find((p) => p.id === id)!.variants[0].cost;
  };

  const openRecipe = async (id: string) => {
    render(
      <>
        <RecipesPanel />
        <Toaster />
      </>,
    );
    fireEvent.click(await screen.findByTestId(`recipe-product-${id}`, undefined, WAIT));
    return within(await screen.findByTestId('recipe', undefined, WAIT));
  };
  const addLine = async (name: RegExp, quantity: string, unit?: string) => {
    fireEvent.click(screen.getByRole('button', { name: /Tambah Bahan/ }));
    const dialog = within(await screen.findByRole('dialog', { name: 'Tambah Bahan ke Resep' }));
    const option = dialog.getAllByRole('option').find((o) => name.test(o.textContent ?? ''))!;
    fireEvent.change(dialog.getByLabelText('Bahan Baku *'), { target: { value: (option as HTMLOptionElement).value } });
    fireEvent.change(dialog.getByLabelText('Jumlah per Porsi *'), { target: { value: quantity } });
    if (unit) fireEvent.change(dialog.getByLabelText('Satuan'), { target: { value: unit } });
    return dialog;
  };

  beforeAll(async () => {
    [outlet] = await outletIds(own.server.apiBaseUrl, own.owner.access_token);
    cashier = await signIn(own.server.apiBaseUrl, 'cashier');
    await material('Gula Aren', 'kg', 16000);
    await material('Sirup Mangga', 'kg', 14000);
    await material('Daun Mint', 'ikat', 3000);
  });

  it('costs each line in its material unit, asks for a factor where units do not meet, and applies the HPP', async () => {
    const drink = await product('Es Mangga Mint');
    own.signInAs(own.owner, outlet);
    const recipe = await openRecipe(drink.id);
    await recipe.findByText('Belum ada bahan di resep ini', undefined, WAIT);

    let dialog = await addLine(/^Gula Aren \(stok: 0 kg\)$/, '2', 'sdm');
    dialog.getByText('✓ Auto-konversi: 2 sdm → kg');
    expect(dialog.queryByTestId('manual-factor')).toBeNull();
    fireEvent.click(dialog.getByRole('button', { name: 'Tambah' }));
    await screen.findByText('Bahan ditambahkan ke resep', undefined, WAIT);
    await waitFor(() => expect(recipe.getByTestId('recipe-heading').textContent).toBe('1 bahan — HPP: Rp 480'), WAIT);
    recipe.getByText('auto → kg');

    // Ten bottles make a kilogram.
    dialog = await addLine(/^Sirup Mangga/, '2', 'botol');
    expect(dialog.queryByRole('option', { name: /Gula Aren/ })).toBeNull();
    const add = dialog.getByRole('button', { name: 'Tambah' });
    expect(add).toHaveProperty('disabled', true);
    fireEvent.change(dialog.getByLabelText('Konversi'), { target: { value: '0' } });
    expect(add).toHaveProperty('disabled', true);
    fireEvent.change(dialog.getByLabelText('Konversi'), { target: { value: '10' } });
    dialog.getByText('→ 2 botol = 0.2000 kg = Rp 2800');
    fireEvent.click(add);
    await waitFor(() => expect(recipe.getByTestId('recipe-heading').textContent).toBe('2 bahan — HPP: Rp 3.280'), WAIT);
    recipe.getByText('1 kg = 10 botol');
    const lines = await own.call<{ ingredient_name: string; conversion_factor: number | null }[]>(
      `/recipes?product_id=${drink.id}`,
    );
    expect(lines.find((l) => l.ingredient_name === 'Sirup Mangga')?.conversion_factor).toBeCloseTo(0.1, 12);

    // A free unit goes in without a factor: the server cannot cost it yet.
    dialog = await addLine(/^Daun Mint/, '3', 'custom');
    fireEvent.change(dialog.getByLabelText('Satuan custom'), { target: { value: 'lembar daun' } });
    fireEvent.click(dialog.getByRole('button', { name: 'Tambah' }));
    await waitFor(() => recipe.getByText('(ada bahan belum terkonversi)'), WAIT);
    fireEvent.click(recipe.getByRole('button', { name: 'Set konversi' }));
    const edit = within(await screen.findByRole('dialog', { name: 'Edit Resep — Daun Mint' }));
    const save = edit.getByRole('button', { name: 'Simpan' });
    expect(save).toHaveProperty('disabled', true);
    fireEvent.change(edit.getByLabelText('Konversi'), { target: { value: '30' } });
    fireEvent.click(save);
    await screen.findByText('Resep diperbarui', undefined, WAIT);
    await waitFor(() => expect(recipe.getByTestId('recipe-heading').textContent).toBe('3 bahan — HPP: Rp 3.580'), WAIT);
    expect(recipe.getByTestId('recipe-hpp').textContent).toBe('Rp 3.580');

    fireEvent.click(recipe.getByRole('button', { name: 'Terapkan HPP ke Produk' }));
    await screen.findByText('HPP produk diperbarui ke Rp 3.580', undefined, WAIT);
    expect(await costOf(drink.id)).toBe(3580);
  });

  it("passes a cashier's HPP through the approval gate first", async () => {
    const snack = await product('Pisang Goreng Gula');
    const sugar = (
      await own.call<{ data: { id: string; name: string }[] }>(`/ingredients?outlet_id=${outlet}`)
    ).data.find((m) => m.name === 'Gula Aren')!;
    await own.call('/recipes', 'POST', { product_id: snack.id, ingredient_id: sugar.id, quantity: 50, unit: 'gram' });
    own.signInAs(cashier, outlet);
    const recipe = await openRecipe(snack.id);
    await waitFor(() => expect(recipe.getByTestId('recipe-hpp').textContent).toBe('Rp 800'), WAIT);
    fireEvent.click(recipe.getByRole('button', { name: 'Terapkan HPP ke Produk' }));
    await waitFor(() => expect(document.querySelector('[role="dialog"][data-state="needs_pin"]')).not.toBeNull(), WAIT);
    expect(await costOf(snack.id)).toBe(0);
    const pin = testServer().demo.users.owner.pin;
    [...pin].forEach((d, i) => fireEvent.change(screen.getByLabelText(`Digit PIN ${i + 1}`), { target: { value: d } }));
    await screen.findByText('HPP produk diperbarui ke Rp 800', undefined, WAIT);
    expect(await costOf(snack.id)).toBe(800);
  });
});

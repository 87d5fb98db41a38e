// The products page against the real server: what the form sends lands on the product's first
// variant, the margin as the table shows it, deactivating, reactivating and deleting, and the
// gate in front of every change (page side and server side).
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import toast from 'react-hot-toast';
import { beforeAll, describe, expect, it } from 'vitest';
import { api } from '../cloud/api';
import { outletIds, signIn, type SignedIn, testServer, until } from '../test/helpers';
import { useOwnServer } from '../test/own_server';
import { AppToaster } from '../ui/app_toaster';
import type { Product } from './catalogue_api';
import { formFromProduct, productBody } from './product_rules';
import { ProductsPage } from './products_page';

// A server of its own: what this file changes must not reach other files' catalogues.
const own = useOwnServer();
let cashier: SignedIn;
let outletId = '';

const signInAs = (session: SignedIn, outlet: string) => own.signInAs(session, outlet);

/** The product as the server holds it, found by its name. */
async function serverProduct(name: string): Promise<Product | undefined> {
  const list = await own.call<{ data: Product[] }>(`/products?search=${encodeURIComponent(name)}`);
  return list.data.find((p) => p.name === name);
}

const makeProduct = (body: Record<string, unknown>) =>
  own.call<Product>('/products', 'POST', { product_type: 'simple', ...body });

function renderPage() {
  render(
    <>
      <ProductsPage />
      <AppToaster />
    </>,
  );
}

async function search(text: string) {
  fireEvent.change(screen.getByLabelText('Cari produk...'), { target: { value: text } });
  await screen.findByText(text, { selector: 'p' }, { timeout: 5_000 });
}

function row(name: string): HTMLElement {
  const cell = screen.getByText(name, { selector: 'p' });
  return cell.closest('tr') as HTMLElement;
}

function field(form: HTMLElement, label: RegExp): HTMLInputElement {
  return within(form).getByLabelText(label) as HTMLInputElement;
}

beforeAll(async () => {
  cashier = await signIn(own.server.apiBaseUrl, 'cashier');
  outletId = (await outletIds(own.server.apiBaseUrl, cashier.access_token))[0];
});

describe('the product form', () => {
  interface Step {
    what: string;
    fill: Partial<Record<'Harga' | 'HPP' | 'Online' | 'SKU', string>>;
    expected: { price: number; cost: number; online_price: number | null; sku: string | null };
  }
  const NAME = 'Teh Tarik Uji';
  // Each step edits what the one before saved.
  const steps: Step[] = [
    {
      what: 'a new product',
      fill: { Harga: '12000', HPP: '7000', Online: '15000', SKU: 'TT-1' },
      expected: { price: 12_000, cost: 7_000, online_price: 15_000, sku: 'TT-1' },
    },
    {
      what: 'an edit of the price',
      fill: { Harga: '13000' },
      expected: { price: 13_000, cost: 7_000, online_price: 15_000, sku: 'TT-1' },
    },
    {
      what: 'a cleared online price, which the server keeps',
      fill: { Online: '' },
      expected: { price: 13_000, cost: 7_000, online_price: 15_000, sku: 'TT-1' },
    },
    {
      what: 'an online price of 0, which is sent',
      fill: { Online: '0' },
      expected: { price: 13_000, cost: 7_000, online_price: 0, sku: 'TT-1' },
    },
    {
      what: 'an empty price, sent as 0',
      fill: { Harga: '' },
      expected: { price: 0, cost: 7_000, online_price: 0, sku: 'TT-1' },
    },
  ];
  const labels = { Harga: /^Harga \(Rp\)/, HPP: /^HPP \(Rp\)/, Online: /^Harga Online/, SKU: /^SKU$/ } as const;

  it('saves each body on the first variant', async () => {
    signInAs(own.owner, outletId);
    renderPage();
    for (const [i, step] of steps.entries()) {
      if (i === 0) {
        fireEvent.click(await screen.findByRole('button', { name: 'Tambah' }));
      } else {
        await search(NAME);
        fireEvent.click(within(row(NAME)).getByRole('button', { name: 'Edit' }));
      }
      const form = await screen.findByRole('dialog', { name: i === 0 ? 'Tambah Produk' : 'Edit Produk' });
      if (i === 0) fireEvent.change(field(form, /^Nama/), { target: { value: `  ${NAME}  ` } });
      for (const [key, value] of Object.entries(step.fill))
        fireEvent.change(field(form, labels[key as keyof typeof labels]), { target: { value } });
      fireEvent.click(within(form).getByRole('button', { name: i === 0 ? 'Tambah' : 'Simpan' }));
      await screen.findByText(i === 0 ? 'Produk ditambahkan' : 'Produk diperbarui');
      toast.remove();
      await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
      const stored = await serverProduct(NAME);
      const v = stored?.variants?.[0];
      expect({ price: v?.price, cost: v?.cost, online_price: v?.online_price, sku: v?.sku }, step.what).toEqual(
        step.expected,
      );
      expect(stored?.variants).toHaveLength(1);
    }
  });

  it('takes away a category and a description the edit cleared', async () => {
    const categories = await own.call<{ data: { id: string }[] }>('/categories');
    const made = await makeProduct({
      name: 'Kue Uji',
      price: 5000,
      description: 'Manis',
      category_id: categories.data[0].id,
    });
    const before = formFromProduct(made);
    await own.call(`/products/${made.id}`, 'PUT', productBody({ ...before, categoryId: '', description: '' }, before));
    const stored = await serverProduct('Kue Uji');
    expect(stored?.category_id ?? null).toBeNull();
    expect(stored?.description ?? null).toBeNull();
  });

  it('refuses an empty name without a request', async () => {
    signInAs(own.owner, outletId);
    renderPage();
    fireEvent.click(await screen.findByRole('button', { name: 'Tambah' }));
    const form = await screen.findByRole('dialog', { name: 'Tambah Produk' });
    fireEvent.change(field(form, /^Nama/), { target: { value: '   ' } });
    fireEvent.change(field(form, labels.Harga), { target: { value: '5000' } });
    fireEvent.click(within(form).getByRole('button', { name: 'Tambah' }));
    await screen.findByText('Nama wajib');
    expect(screen.getByRole('dialog', { name: 'Tambah Produk' })).toBeTruthy();
  });

  it('puts the cost calculator total into HPP', async () => {
    signInAs(own.owner, outletId);
    renderPage();
    fireEvent.click(await screen.findByRole('button', { name: 'Tambah' }));
    const form = await screen.findByRole('dialog', { name: 'Tambah Produk' });
    fireEvent.change(field(form, labels.Harga), { target: { value: '10000' } });
    fireEvent.click(within(form).getByRole('button', { name: 'Hitung' }));
    const calc = await screen.findByTestId('cost-calculator');
    fireEvent.click(within(calc).getByRole('button', { name: 'Tambah komponen' }));
    const qty = within(calc).getAllByLabelText('Qty');
    const unit = within(calc).getAllByLabelText('Harga satuan');
    fireEvent.change(qty[0], { target: { value: '2' } });
    fireEvent.change(unit[0], { target: { value: '2500.4' } });
    fireEvent.change(unit[1], { target: { value: '1499.6' } });
    expect(within(calc).getByTestId('cost-total').textContent).toBe('Total HPP: Rp 6.500');
    fireEvent.click(within(calc).getByRole('button', { name: 'Terapkan ke HPP' }));
    const back = await screen.findByRole('dialog', { name: 'Tambah Produk' });
    expect(field(back, labels.HPP).value).toBe('6500');
    expect(within(back).getByText('margin 35%')).toBeTruthy();
  });
});

describe('the product list', () => {
  it.each([
    { name: 'Marjin Tiga Lima', price: 10_000, cost: 6_500, shown: '(35%)' },
    { name: 'Marjin Gratis', price: 0, cost: 500, shown: null },
    { name: 'Marjin Rugi', price: 1_000, cost: 1_125, shown: '(-13%)' },
  ])('shows the margin of $name as $shown', async ({ name, price, cost, shown }) => {
    await makeProduct({ name, price, cost });
    signInAs(own.owner, outletId);
    renderPage();
    await search(name);
    const hpp = within(row(name)).getAllByRole('cell')[5];
    if (shown) expect(hpp.textContent).toContain(shown);
    else expect(hpp.textContent).not.toContain('%');
  });

  it('deactivates, reactivates and deletes permanently', async () => {
    const name = 'Roti Bakar Uji';
    await makeProduct({ name, price: 15_000 });
    signInAs(own.owner, outletId);
    renderPage();
    await search(name);

    fireEvent.click(within(row(name)).getByRole('button', { name: 'Hapus' }));
    let dialog = await screen.findByRole('dialog', { name: `Hapus "${name}"?` });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Nonaktifkan' }));
    await screen.findByText('Dinonaktifkan');
    await waitFor(() => expect(within(row(name)).getByTitle('Klik untuk mengaktifkan kembali')).toBeTruthy());
    expect((await serverProduct(name))?.is_active).toBe(false);

    fireEvent.click(within(row(name)).getByTitle('Klik untuk mengaktifkan kembali'));
    await screen.findByText(`"${name}" diaktifkan kembali`);
    await waitFor(() => expect(within(row(name)).getByText('Aktif')).toBeTruthy());
    expect((await serverProduct(name))?.is_active).toBe(true);

    fireEvent.click(within(row(name)).getByRole('button', { name: 'Hapus' }));
    dialog = await screen.findByRole('dialog', { name: `Hapus "${name}"?` });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Hapus Permanen' }));
    await screen.findByText('Dihapus permanen');
    expect(await serverProduct(name)).toBeUndefined();
  });
});

describe('the approval gate', () => {
  it('sends nothing when the gate answers false', async () => {
    const name = 'Kopi Tanpa Izin';
    signInAs(cashier, outletId);
    renderPage();
    fireEvent.click(await screen.findByRole('button', { name: 'Tambah' }));
    const form = await screen.findByRole('dialog', { name: 'Tambah Produk' });
    fireEvent.change(field(form, /^Nama/), { target: { value: name } });
    fireEvent.click(within(form).getByRole('button', { name: 'Tambah' }));
    await until(() => document.querySelector('[role="dialog"][data-state="needs_pin"]') !== null, 'the gate');
    const gate = document.querySelector('[role="dialog"][data-state="needs_pin"]') as HTMLElement;
    fireEvent.click(within(gate).getAllByRole('button', { name: 'Tutup' })[0]);
    await until(() => document.querySelector('[role="dialog"][data-state]') === null, 'the gate to close');
    expect(screen.getByRole('dialog', { name: 'Tambah Produk' })).toBeTruthy();
    expect(await serverProduct(name)).toBeUndefined();
  });

  it('a cashier edit is refused by the server without a grant and passes once with one', async () => {
    const name = 'Es Teh Gerbang';
    const made = await makeProduct({ name, price: 5_000 });
    signInAs(cashier, outletId);
    const put = () =>
      api.put(`/products/${made.id}`, { price: 6_000 }).then(
        (r) => r.status,
        (e) => e.response?.status,
      );
    expect(await put()).toBe(403);

    // Through the page: the gate takes the owner's PIN, which grants this one save.
    renderPage();
    await search(name);
    fireEvent.click(within(row(name)).getByRole('button', { name: 'Edit' }));
    const form = await screen.findByRole('dialog', { name: 'Edit Produk' });
    fireEvent.change(field(form, /^Harga \(Rp\)/), { target: { value: '5500' } });
    fireEvent.click(within(form).getByRole('button', { name: 'Simpan' }));
    await until(() => document.querySelector('[role="dialog"][data-state="needs_pin"]') !== null, 'the gate');
    const pin = testServer().demo.users.owner.pin;
    const digits = screen.getAllByLabelText(/^Digit PIN/) as HTMLInputElement[];
    digits.forEach((d, i) => fireEvent.change(d, { target: { value: pin[i] } }));
    await screen.findByText('Produk diperbarui');
    expect((await serverProduct(name))?.variants?.[0].price).toBe(5_500);
    expect(await put()).toBe(403);
  });
});

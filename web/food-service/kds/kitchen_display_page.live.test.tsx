// The kitchen display against its own server: a guest's QR order arrives through the stream and
// chimes (again on the reload only when the list grew, never on a first load); a pending order
// past 600 s is late; the cook moves an order through its steps.
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { Toaster } from 'react-hot-toast';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { type Kitchen, kitchenAt } from '../../test/food_service';
import { useOwnServer } from '../../test/own_server';
import { resetChimeAudio } from './chime';
import { KitchenDisplayPage } from './kitchen_display_page';

describe('the kitchen display', () => {
  const own = useOwnServer();
  let kitchen: Kitchen;
  let chimes = 0;

  class CountingAudioContext {
    state = 'running';
    destination = {};
    async resume() {}
    async decodeAudioData() {
      chimes += 1;
      return {};
    }
    createGain() {
      return { gain: { value: 1 }, connect() {} };
    }
    createBufferSource() {
      return { buffer: null, connect() {}, start() {} };
    }
  }

  const openPage = async () => {
    own.signInAs(kitchen.cashier, kitchen.outletId);
    render(
      <>
        <KitchenDisplayPage />
        <Toaster />
      </>,
    );
    await screen.findByText('Realtime · push instan', undefined, { timeout: 5000 });
  };
  const orderCard = (id: string) => screen.findByTestId(`kds-order-${id}`, undefined, { timeout: 8000 });

  beforeAll(async () => {
    kitchen = await kitchenAt(own.server.apiBaseUrl);
    (window as { AudioContext?: unknown }).AudioContext = CountingAudioContext;
  });
  afterEach(() => {
    chimes = 0;
    resetChimeAudio();
  });

  it('chimes for a guest order through the stream, and again when the reload shows a longer list', async () => {
    await kitchen.sendOrder(await kitchen.newTable('K'));
    await openPage();
    await screen.findAllByText(/^Meja /);
    await new Promise((r) => setTimeout(r, 300));
    expect(chimes).toBe(0);

    const guest = await kitchen.guestOrder(await kitchen.newTable('G'));
    const card = await orderCard(guest.kitchen_order_id);
    expect(within(card).getByText('QR')).toBeTruthy();
    await waitFor(() => expect(chimes).toBe(2));
    expect(screen.getAllByText('🔔 Pesanan baru!').length).toBeGreaterThan(0);
  });

  it('chimes once when the new order is not on the tab shown', async () => {
    await openPage();
    fireEvent.click(screen.getByRole('tab', { name: 'Siap' }));
    await new Promise((r) => setTimeout(r, 300));
    await kitchen.guestOrder(await kitchen.newTable('G'));
    await screen.findByText('🔔 Pesanan baru!');
    await new Promise((r) => setTimeout(r, 500));
    expect(chimes).toBe(1);
  });

  it('marks a pending order late after 600 s, a preparing one never', async () => {
    const late = await kitchen.sendOrder(await kitchen.newTable('L'));
    const cooking = await kitchen.sendOrder(await kitchen.newTable('C'));
    const lateOrder = await kitchen.kitchenOrderOf(late.id);
    const cookingOrder = await kitchen.kitchenOrderOf(cooking.id);
    await kitchen.call(`/kds/orders/${cookingOrder.id}/status`, 'PUT', { status: 'preparing' });
    for (const id of [lateOrder.id, cookingOrder.id])
      await kitchen.call(`/test/kds/orders/${id}/backdate`, 'POST', { seconds: 601 });
    await openPage();
    expect((await orderCard(lateOrder.id)).dataset.late).toBe('true');
    expect(within(await orderCard(lateOrder.id)).getByTestId('kds-elapsed').textContent).toMatch(/^10:0[1-9]$/);
    expect((await orderCard(cookingOrder.id)).dataset.late).toBeUndefined();

    fireEvent.click(within(await orderCard(lateOrder.id)).getByRole('button', { name: 'Mulai Masak' }));
    await waitFor(async () => expect((await orderCard(lateOrder.id)).dataset.status).toBe('preparing'));
    expect((await orderCard(lateOrder.id)).dataset.late).toBeUndefined();
  });

  it('moves an item, then the whole order, through to served', async () => {
    const sent = await kitchen.sendOrder(await kitchen.newTable('W'), 2);
    const order = await kitchen.kitchenOrderOf(sent.id);
    await openPage();
    const card = await orderCard(order.id);
    fireEvent.click(within(card).getByTestId(`kds-item-${order.items[0].id}`));
    await waitFor(() =>
      expect(within(card).getByTestId(`kds-item-${order.items[0].id}`).dataset.status).toBe('preparing'),
    );
    // A cook at work on an item has started the order.
    await waitFor(async () => expect((await orderCard(order.id)).dataset.status).toBe('preparing'));
    fireEvent.click(within(await orderCard(order.id)).getByRole('button', { name: 'Semua Siap' }));
    // Ready orders leave the active tab.
    await waitFor(() => expect(screen.queryByTestId(`kds-order-${order.id}`)).toBeNull());
    fireEvent.click(screen.getByRole('tab', { name: 'Siap' }));
    const ready = await orderCard(order.id);
    expect(within(ready).getByText('100%')).toBeTruthy();
    fireEvent.click(within(ready).getByRole('button', { name: 'Disajikan' }));
    await waitFor(() => expect(screen.queryByTestId(`kds-order-${order.id}`)).toBeNull());
    expect((await kitchen.kitchenOrderOf(sent.id)).status).toBe('served');
  });
});

// The unread count against the real server and its realtime channel.
import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { api } from '../../cloud/api';
import { useAuthStore } from '../../cloud/auth_store';
import { realDelay, signIn, type SignedIn, testServer, until } from '../../test/helpers';
import { useUnreadChatTotal } from './use_unread_chat_total';

function Count() {
  const { total } = useUnreadChatTotal();
  return <span data-testid="total">{total}</span>;
}

// Calls through to the server; the test counts the summary requests.
const getSpy = vi.spyOn(api, 'get');
const summaryFetches = () => getSpy.mock.calls.filter((c) => c[0] === '/comms/rooms/unread-summary').length;

let cashier: SignedIn;

async function publish(type: string): Promise<number> {
  const res = await fetch(`${testServer().apiBaseUrl}/test/realtime/publish`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ org_id: cashier.user.org_id, user_id: cashier.user.id, event: { type } }),
  });
  return ((await res.json()) as { connections: number }).connections;
}

beforeAll(async () => {
  cashier = await signIn(testServer().apiBaseUrl, 'cashier');
});

afterEach(() => {
  cleanup();
  getSpy.mockClear();
});

describe('useUnreadChatTotal', () => {
  it('asks nothing without a session', async () => {
    useAuthStore.setState({ token: null });
    render(<Count />);
    await realDelay(100);
    expect(summaryFetches()).toBe(0);
    expect(screen.getByTestId('total').textContent).toBe('0');
  });

  it('asks at once, once after a burst of counting events, and not for other events', async () => {
    localStorage.setItem('quilby_token', cashier.access_token);
    localStorage.setItem('quilby_org_id', cashier.user.org_id);
    useAuthStore.setState({ token: cashier.access_token });
    render(<Count />);
    await until(() => summaryFetches() === 1, 'the first count');

    // Wait until the socket is open: the server then has a connection to send to.
    for (let i = 0; i < 100 && (await publish('presence.test')) === 0; i += 1) await realDelay(50);

    await act(async () => {
      await Promise.all(Array.from({ length: 10 }, () => publish('message.created')));
    });
    await until(() => summaryFetches() === 2, 'the count after the burst');
    await realDelay(800);
    expect(summaryFetches()).toBe(2);

    await publish('message.edited');
    await realDelay(800);
    expect(summaryFetches()).toBe(2);

    await publish('room.read');
    await until(() => summaryFetches() === 3, 'the count after a read mark');
    expect(screen.getByTestId('total').textContent).toBe('0');
  }, 20_000);
});

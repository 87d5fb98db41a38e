// The change log against the real server, whose published log the test sets: a type the page
// does not know, a plain date in zones on both sides of UTC, and an answer without releases.
import { render, screen, within } from '@testing-library/react';
import { afterAll, describe, expect, it } from 'vitest';
import { useOwnServer } from '../../test/own_server';
import { ChangelogPage } from './changelog_page';

const own = useOwnServer();
const zone = process.env.TZ;

async function publish(log: unknown) {
  const res = await fetch(`${own.server.apiBaseUrl}/test/changelog`, {
    method: log === null ? 'DELETE' : 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: log === null ? undefined : JSON.stringify(log),
  });
  expect(res.status).toBe(200);
}

afterAll(() => {
  process.env.TZ = zone;
});

describe('the change log', () => {
  it.each(['America/New_York', 'Asia/Jakarta'])(
    'dates 1 March 2025 as 1 Maret 2025 and labels an unknown type a fix, in %s',
    async (tz) => {
      process.env.TZ = tz;
      await publish({
        releases: [
          {
            title: 'Quilby 0.2.6',
            date: '2025-03-01',
            changes: [
              { type: 'baru', text: 'Persetujuan jarak jauh' },
              { type: 'fitur', text: 'Ekspor laporan harian' },
              { type: 'peningkatan', text: 'Sinkron lebih cepat' },
            ],
          },
          { title: 'Quilby 0.2.5', date: '2025-02-28T20:00:00Z', changes: [] },
        ],
      });
      own.signInAs(own.owner);
      render(<ChangelogPage />);
      const release = await screen.findByText((_, el) => el?.getAttribute('data-release') === 'Quilby 0.2.6');
      expect(release.querySelector('[data-release-date]')?.textContent).toBe('1 Maret 2025');
      const labels = [...release.querySelectorAll('li')].map((li) => li.textContent);
      expect(labels).toEqual([
        'BaruPersetujuan jarak jauh',
        'PerbaikanEkspor laporan harian',
        'PeningkatanSinkron lebih cepat',
      ]);
      // A moment is the day it was in Jakarta: 20:00 UTC is already 1 March there.
      const older = document.querySelector('[data-release="Quilby 0.2.5"]')!;
      expect(within(older as HTMLElement).getByText('1 Maret 2025')).toBeTruthy();
    },
  );

  it('says so when the answer has no releases, and shows the built-in log otherwise', async () => {
    await publish({ note: 'kosong' });
    own.signInAs(own.owner);
    const { unmount } = render(<ChangelogPage />);
    expect(screen.getByText('Memuat…')).toBeTruthy();
    await screen.findByText('Belum ada catatan pembaruan.');
    unmount();

    await publish(null);
    render(<ChangelogPage />);
    expect(await screen.findByText('Struk 58 mm tidak lagi terpotong')).toBeTruthy();
  });
});

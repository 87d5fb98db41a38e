import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { PageHeader, PageHeaderSlotsProvider } from './page_header';

afterEach(cleanup);

const Bell = () => <button type="button">bell</button>;

describe('PageHeader', () => {
  it('puts the bell slot after the page actions', () => {
    render(
      <PageHeaderSlotsProvider value={{ bell: Bell }}>
        <PageHeader title="Judul" actions={<button type="button">aksi</button>} />
      </PageHeaderSlotsProvider>,
    );
    expect(screen.getAllByRole('button').map((b) => b.textContent)).toEqual(['aksi', 'bell']);
  });

  it('shows no bell where none is given', () => {
    render(<PageHeader title="Judul" />);
    expect(screen.queryByRole('button')).toBeNull();
    expect(screen.getByRole('heading').textContent).toBe('Judul');
  });
});

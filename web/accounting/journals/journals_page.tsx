// The screen "journals": the organisation's journal entries with their filters and sort,
// posting drafts, reversing posted entries, and the manual and adjusting journal dialogs.
import { useEffect, useState } from 'react';
import { BookOpen, ChevronLeft, ChevronRight, FilePlus2, SlidersHorizontal } from 'lucide-react';
import { openConfirmModal } from '../../ui/confirm_modal';
import { PageHeader } from '../../ui/page_header';
import { Badge, Table, TableBody, TableCell, TableHead, TableHeaderCell, TableRow } from '../../ui/table_kit';
import { AccountingApi, type JournalEntry, type Paged } from '../accounting_api';
import { FIELD } from '../form_kit';
import { rupiah } from '../money';
import { AdjustingJournalDialog } from './adjusting_journal_dialog';
import { displayedStatus, statusTone } from './journal_rules';
import { ManualJournalDialog } from './manual_journal_dialog';

const PER_PAGE = 20;

const STATUSES = [
  ['', 'Semua Status'],
  ['draft', 'Draft'],
  ['posted', 'Posted'],
  ['reversed', 'Reversed'],
] as const;
const SOURCES = [
  ['', 'Semua Sumber'],
  ['manual', 'Manual'],
  ['pos_sale', 'POS Sale'],
  ['cash_transaction', 'Cash Transaction'],
] as const;

type SortKey = 'nomor' | 'tanggal' | 'status' | 'debit' | 'kredit';
const COLUMNS: { label: string; sort?: SortKey; numeric?: boolean }[] = [
  { label: 'No.', sort: 'nomor' },
  { label: 'Tanggal', sort: 'tanggal' },
  { label: 'Deskripsi' },
  { label: 'Sumber' },
  { label: 'Status', sort: 'status' },
  { label: 'Debit', sort: 'debit', numeric: true },
  { label: 'Credit', sort: 'kredit', numeric: true },
  { label: 'Aksi' },
];

interface Filters {
  start_date: string;
  end_date: string;
  status: string;
  source_type: string;
}

const EMPTY: Paged<JournalEntry> = { data: [], total: 0, page: 1, per_page: PER_PAGE, total_pages: 0 };

export function JournalsPage() {
  const [filters, setFilters] = useState<Filters>({ start_date: '', end_date: '', status: '', source_type: '' });
  const [sort, setSort] = useState<{ key: SortKey; order: 'asc' | 'desc' } | null>(null);
  const [page, setPage] = useState(1);
  const [list, setList] = useState(EMPTY);
  const [serial, setSerial] = useState(0);
  const [dialog, setDialog] = useState<'manual' | 'adjusting' | null>(null);
  const reload = () => setSerial((n) => n + 1);

  useEffect(() => {
    let live = true;
    const query: Record<string, unknown> = { page, per_page: PER_PAGE };
    for (const [key, value] of Object.entries(filters)) if (value) query[key] = value;
    if (sort) Object.assign(query, { sort: sort.key, order: sort.order });
    AccountingApi.journals
      .list(query)
      .then((answer) => live && setList(answer))
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, [filters, sort, page, serial]);

  const filter = (key: keyof Filters, value: string) => {
    setFilters((f) => ({ ...f, [key]: value }));
    setPage(1);
  };
  const sortBy = (key: SortKey) => {
    setSort((s) => (s && s.key === key ? { key, order: s.order === 'asc' ? 'desc' : 'asc' } : { key, order: 'asc' }));
    setPage(1);
  };

  const post = async (entry: JournalEntry) => {
    const ok = await openConfirmModal({
      title: 'Post jurnal?',
      message:
        'Setelah di-post, jurnal mempengaruhi laporan keuangan. Untuk koreksi, gunakan Reverse atau buat jurnal lawan.',
      confirmText: 'Ya, Post',
    });
    if (!ok) return;
    await AccountingApi.journals.post(entry.id).catch(() => undefined);
    reload();
  };
  const reverse = async (entry: JournalEntry) => {
    const ok = await openConfirmModal({
      title: 'Reverse jurnal?',
      message:
        "Sistem akan membuat jurnal lawan otomatis (kredit ↔ debit) dan menandai jurnal asli sebagai 'reversed'. Aksi ini akan tampil di Buku Besar.",
      confirmText: 'Ya, Reverse',
      tone: 'warning',
    });
    if (!ok) return;
    await AccountingApi.journals.reverse(entry.id).catch(() => undefined);
    reload();
  };

  const totalPages = Math.max(1, list.total_pages);
  return (
    <div className="flex min-h-full flex-col">
      <PageHeader
        icon={<BookOpen size={20} />}
        title="Jurnal Umum"
        subtitle="Jurnal manual & otomatis dari penjualan dan kas"
        actions={
          <>
            <button
              type="button"
              onClick={() => setDialog('adjusting')}
              className="inline-flex items-center gap-1 rounded-lg border border-[var(--border-default)] px-3 py-2 text-sm"
            >
              <SlidersHorizontal size={16} />
              Jurnal Penyesuaian
            </button>
            <button
              type="button"
              onClick={() => setDialog('manual')}
              className="inline-flex items-center gap-1 rounded-lg bg-[var(--accent)] px-3 py-2 text-sm font-semibold text-white"
            >
              <FilePlus2 size={16} />
              Jurnal Manual
            </button>
          </>
        }
      />
      <div className="flex flex-col gap-4 p-6">
        <div className="flex flex-wrap items-end gap-3">
          <label className="flex flex-col gap-1 text-xs text-[var(--text2)]">
            Dari
            <input
              type="date"
              aria-label="Dari"
              className={FIELD}
              value={filters.start_date}
              onChange={(e) => filter('start_date', e.target.value)}
            />
          </label>
          <label className="flex flex-col gap-1 text-xs text-[var(--text2)]">
            Sampai
            <input
              type="date"
              aria-label="Sampai"
              className={FIELD}
              value={filters.end_date}
              onChange={(e) => filter('end_date', e.target.value)}
            />
          </label>
          <select
            aria-label="Status"
            className={FIELD}
            value={filters.status}
            onChange={(e) => filter('status', e.target.value)}
          >
            {STATUSES.map(([value, label]) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </select>
          <select
            aria-label="Sumber"
            className={FIELD}
            value={filters.source_type}
            onChange={(e) => filter('source_type', e.target.value)}
          >
            {SOURCES.map(([value, label]) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </select>
        </div>

        <div className="overflow-x-auto rounded-xl border border-[var(--border)] bg-[var(--surface)]">
          <Table>
            <TableHead>
              <tr>
                {COLUMNS.map((c) => (
                  <TableHeaderCell
                    key={c.label}
                    sortable={c.sort !== undefined}
                    sortDir={c.sort && sort?.key === c.sort ? sort.order : undefined}
                    onSort={() => c.sort && sortBy(c.sort)}
                    className={c.numeric ? 'text-right' : undefined}
                  >
                    {c.label}
                  </TableHeaderCell>
                ))}
              </tr>
            </TableHead>
            <TableBody>
              {list.data.map((entry) => {
                const shown = displayedStatus(entry);
                return (
                  <TableRow key={entry.id} data-testid={`journal-${entry.id}`}>
                    <TableCell className="font-mono text-xs whitespace-nowrap">{entry.entry_number}</TableCell>
                    <TableCell className="whitespace-nowrap">{entry.entry_date}</TableCell>
                    <TableCell>{entry.description}</TableCell>
                    <TableCell>
                      <span className="inline-flex items-center gap-1">
                        {entry.source_type}
                        {Boolean(entry.is_auto) && (
                          <Badge variant="info" appearance="outline">
                            auto
                          </Badge>
                        )}
                      </span>
                    </TableCell>
                    <TableCell>
                      <Badge variant={statusTone(shown)}>{shown}</Badge>
                    </TableCell>
                    <TableCell numeric className="whitespace-nowrap">
                      {rupiah(entry.total_debit)}
                    </TableCell>
                    <TableCell numeric className="whitespace-nowrap">
                      {rupiah(entry.total_credit)}
                    </TableCell>
                    <TableCell>
                      <span className="flex gap-2">
                        {entry.status === 'draft' && (
                          <button
                            type="button"
                            onClick={() => void post(entry)}
                            className="text-sm font-semibold text-[var(--accent)]"
                          >
                            Post
                          </button>
                        )}
                        {shown === 'posted' && (
                          <button
                            type="button"
                            onClick={() => void reverse(entry)}
                            className="text-sm font-semibold text-[var(--warning)]"
                          >
                            Reverse
                          </button>
                        )}
                      </span>
                    </TableCell>
                  </TableRow>
                );
              })}
            </TableBody>
          </Table>
          {list.data.length === 0 && (
            <p className="p-8 text-center text-sm text-[var(--text3)]">Tidak ada data jurnal</p>
          )}
        </div>

        <div className="flex items-center justify-between text-sm text-[var(--text2)]">
          <span>{list.total} entri total</span>
          <span className="flex items-center gap-2">
            <button
              type="button"
              aria-label="Sebelumnya"
              disabled={page <= 1}
              onClick={() => setPage((p) => p - 1)}
              className="rounded-md border border-[var(--border-default)] p-1 disabled:opacity-40"
            >
              <ChevronLeft size={16} />
            </button>
            <span>
              {page} / {totalPages}
            </span>
            <button
              type="button"
              aria-label="Berikutnya"
              disabled={page >= totalPages}
              onClick={() => setPage((p) => p + 1)}
              className="rounded-md border border-[var(--border-default)] p-1 disabled:opacity-40"
            >
              <ChevronRight size={16} />
            </button>
          </span>
        </div>
      </div>
      {dialog === 'manual' && <ManualJournalDialog onClose={() => setDialog(null)} onSaved={reload} />}
      {dialog === 'adjusting' && <AdjustingJournalDialog onClose={() => setDialog(null)} onSaved={reload} />}
    </div>
  );
}

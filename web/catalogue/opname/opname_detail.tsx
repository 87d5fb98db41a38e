// One session: its state, the workflow buttons the user's rights allow, the count tab with its
// unsaved counts and the review tab. The server decides between posting and submitting; the
// texts follow the user's permission.
import { useCallback, useEffect, useMemo, useState } from 'react';
import toast from 'react-hot-toast';
import { FileSpreadsheet, Printer, Save, Send, ShieldCheck, Undo2, X } from 'lucide-react';
import { useAuthStore } from '../../cloud/auth_store';
import { errorText } from '../../cloud/api_errors';
import { exportStockOpnameXlsx, type ExcelRecord } from '../../shared/excel';
import { openConfirmModal } from '../../ui/confirm_modal';
import { promptDialog } from '../../ui/dialog_host';
import { formatCurrency } from '../../ui/money_format';
import { actionButton, dangerButton, FilterChips, filterSelect, primaryButton, SearchBox, ViewTabs } from '../controls';
import { StatusBadge } from '../status_badge';
import { failureMessage, reasonFrom } from '../stock_format';
import { getSession, type OpnameDetailData, type OpnameItem, saveItems, sessionAction } from './opname_api';
import { OpnameCountTable } from './opname_count_table';
import { ProgressBar } from './opname_list';
import { OpnameReview } from './opname_review';
import {
  APPROVE_PERMISSION,
  canPost,
  categoriesOf,
  type CountChip,
  COUNT_CHIPS,
  type CountEdit,
  type Edits,
  editOf,
  filterItems,
  hasPermission,
  isAwaitingApproval,
  isFinal,
  isLocked,
  markRemaining,
  OPNAME_STATUS,
  progressPercent,
  REVERSE_PERMISSION,
  savePayload,
  tabCounts,
} from './opname_rules';

type Tab = 'count' | 'review';

/** Asks for a reason; a cancelled prompt or one under three characters gives nothing. */
async function askReason(title: string): Promise<string | null> {
  return reasonFrom(await promptDialog({ title }));
}

export function OpnameDetail({ id, onBack }: { id: string; onBack: () => void }) {
  const user = useAuthStore((s) => s.user);
  const approver = hasPermission(user, APPROVE_PERMISSION);
  const reverser = hasPermission(user, REVERSE_PERMISSION);
  const [data, setData] = useState<OpnameDetailData | null>(null);
  const [edits, setEdits] = useState<Edits>({});
  const [busy, setBusy] = useState(false);
  const [tab, setTab] = useState<Tab>('count');
  const [search, setSearch] = useState('');
  const [chip, setChip] = useState<CountChip>('all');
  const [category, setCategory] = useState('');
  const [blind, setBlind] = useState(false);

  const load = useCallback(async () => {
    try {
      setData(await getSession(id));
    } catch (error) {
      toast.error(errorText(error, 'Gagal load'));
      onBack();
    }
  }, [id, onBack]);

  useEffect(() => {
    void load();
  }, [load]);

  const items = useMemo(() => data?.items ?? [], [data]);
  const shown = useMemo(() => filterItems(items, { search, chip, category }), [items, search, chip, category]);
  const categories = useMemo(() => categoriesOf(items), [items]);
  const counts = useMemo(() => tabCounts(items), [items]);

  const onEdit = useCallback((item: OpnameItem, change: Partial<CountEdit>) => {
    setEdits((prev) => ({ ...prev, [item.variant_id]: { ...editOf(item, prev), ...change } }));
  }, []);

  if (!data) return <p className="p-10 text-center text-sm text-[var(--text2)]">Memuat…</p>;
  const { session } = data;
  const final = isFinal(session.status);
  const awaiting = isAwaitingApproval(session.status);
  const locked = isLocked(session.status);
  const editCount = Object.keys(edits).length;
  const postable = canPost(items, edits);

  /** One PUT of every unsaved edit; true when there was nothing to save or it was saved. */
  const saveCounts = async (quiet: boolean): Promise<boolean> => {
    if (editCount === 0) return true;
    try {
      await saveItems(session.id, savePayload(edits));
      setEdits({});
      if (!quiet) toast.success('Hitungan tersimpan');
      await load();
      return true;
    } catch (error) {
      toast.error(errorText(error, 'Gagal simpan'));
      return false;
    }
  };

  const run = async (work: () => Promise<void>, fallback: string) => {
    setBusy(true);
    try {
      await work();
    } catch (error) {
      toast.error(errorText(error, fallback));
    } finally {
      setBusy(false);
    }
  };

  const save = () =>
    run(async () => {
      await saveCounts(false);
    }, 'Gagal simpan');

  const postOpname = async () => {
    const ok = await openConfirmModal(
      approver
        ? {
            title: 'Post opname sekarang?',
            message:
              'Sesi di-finalize: stok diperbarui ke hasil hitungan + jurnal variance otomatis. Tidak bisa dibatalkan.',
            confirmText: 'Ya, post opname',
            tone: 'danger',
          }
        : {
            title: 'Ajukan opname untuk ACC?',
            message:
              'Opname dikirim ke approver berwenang (Owner/Manager) untuk disetujui. Stok belum berubah sampai di-ACC.',
            confirmText: 'Ya, ajukan ACC',
            tone: 'danger',
          },
    );
    if (!ok) return;
    await run(async () => {
      if (!(await saveCounts(true))) return;
      const answer = await sessionAction(session.id, 'post');
      if (answer.status === 'pending_approval') {
        toast.success('Opname diajukan — menunggu ACC approver');
      } else {
        toast.success(
          `Opname ${answer.code ?? session.code} di-post · variance ${formatCurrency(Number(answer.total_variance_value ?? 0))}`,
        );
        setTab('review');
      }
      await load();
    }, 'Gagal proses opname');
  };

  const approve = async () => {
    const ok = await openConfirmModal({
      title: 'Setujui opname ini?',
      message: 'Stok akan diperbarui ke hasil hitungan + jurnal variance dibuat otomatis. Tidak bisa dibatalkan.',
      confirmText: 'Ya, setujui (ACC)',
      tone: 'danger',
    });
    if (!ok) return;
    await run(async () => {
      const answer = await sessionAction(session.id, 'approve');
      toast.success(
        `Opname ${answer.code ?? session.code} disetujui & di-post · variance ${formatCurrency(Number(answer.total_variance_value ?? 0))}`,
      );
      await load();
      setTab('review');
    }, 'Gagal setujui');
  };

  const reject = async () => {
    const reason = await askReason('Alasan penolakan (min 3 karakter):');
    if (!reason) return;
    await run(async () => {
      await sessionAction(session.id, 'reject', reason);
      toast.success('Opname ditolak — dikembalikan ke petugas');
      await load();
    }, 'Gagal menolak');
  };

  const reverse = async () => {
    const ok = await openConfirmModal({
      title: 'Batalkan posting opname?',
      message:
        'Stok dikembalikan (movement inverse) + jurnal kompensasi dibuat sehingga GL netto nol. Untuk koreksi posting yang salah.',
      confirmText: 'Ya, batalkan posting',
      tone: 'danger',
    });
    if (!ok) return;
    const reason = await askReason('Alasan pembatalan posting (min 3 karakter):');
    if (!reason) return;
    await run(async () => {
      await sessionAction(session.id, 'reverse', reason);
      toast.success('Posting dibatalkan — stok & jurnal dikompensasi');
      await load();
    }, 'Gagal batalkan posting');
  };

  const cancel = async () => {
    const reason = await askReason('Alasan pembatalan (min 3 karakter):');
    if (!reason) return;
    await run(async () => {
      await sessionAction(session.id, 'cancel', reason);
      toast.success('Sesi dibatalkan');
      await load();
    }, 'Gagal batal');
  };

  const printSheet = async () => {
    try {
      const { exportOpnameCountSheet } = await import('./count_sheet');
      await exportOpnameCountSheet(session, items);
    } catch (error) {
      toast.error(`Gagal cetak: ${failureMessage(error)}`);
    }
  };

  const exportExcel = async () => {
    try {
      await exportStockOpnameXlsx(session as unknown as ExcelRecord, items as unknown as ExcelRecord[]);
      toast.success('Excel diunduh');
    } catch (error) {
      toast.error(`Gagal export: ${failureMessage(error)}`);
    }
  };

  const markAsSystem = () => {
    const { edits: next, marked } = markRemaining(shown, edits);
    if (marked === 0) {
      toast('Tidak ada item belum-dihitung di tampilan ini');
      return;
    }
    setEdits(next);
    toast.success(`${marked} item ditandai sesuai sistem`);
  };

  const percent = progressPercent(session.counted_items, session.total_items);

  return (
    <div className="flex min-h-full flex-col" data-screen="stockOpname" data-session={session.id}>
      <div className="space-y-4 p-6">
        <nav aria-label="Breadcrumb" className="text-sm text-[var(--text2)]">
          <button type="button" onClick={onBack} className="hover:underline">
            Stock Opname
          </button>
          <span className="mx-1">›</span>
          <span className="font-medium text-[var(--text)]">{session.code}</span>
        </nav>
        <div className="flex flex-wrap items-start justify-between gap-4">
          <div className="space-y-1">
            <div className="flex items-center gap-2">
              <h1 className="font-mono text-xl font-semibold">{session.code}</h1>
              <StatusBadge look={OPNAME_STATUS[session.status]} status={session.status} />
            </div>
            <p className="text-sm text-[var(--text2)]">
              {session.outlet_name} · {session.total_items} item
            </p>
            <div className="flex w-72 items-center gap-2">
              <ProgressBar counted={session.counted_items} total={session.total_items} />
              <span className="whitespace-nowrap text-xs text-[var(--text2)]">
                {session.counted_items}/{session.total_items} ({percent}%)
              </span>
            </div>
          </div>
          <div className="flex flex-wrap items-center gap-2">
            <button type="button" className={actionButton} onClick={() => void printSheet()}>
              <Printer size={16} />
              Cetak Lembar
            </button>
            <button type="button" className={actionButton} onClick={() => void exportExcel()}>
              <FileSpreadsheet size={16} />
              Excel
            </button>
            {session.status === 'posted' && reverser && (
              <button type="button" className={dangerButton} disabled={busy} onClick={() => void reverse()}>
                <Undo2 size={16} />
                Batalkan Posting
              </button>
            )}
            {awaiting && approver && (
              <>
                <button type="button" className={dangerButton} disabled={busy} onClick={() => void reject()}>
                  <X size={16} />
                  Tolak
                </button>
                <button type="button" className={primaryButton} disabled={busy} onClick={() => void approve()}>
                  <ShieldCheck size={16} />
                  Setujui (ACC)
                </button>
              </>
            )}
            {awaiting && !approver && <StatusBadge look={OPNAME_STATUS.pending_approval} status="pending_approval" />}
            {!locked && (
              <>
                <button type="button" className={dangerButton} disabled={busy} onClick={() => void cancel()}>
                  Batalkan
                </button>
                <button
                  type="button"
                  className={actionButton}
                  disabled={busy || editCount === 0}
                  onClick={() => void save()}
                >
                  <Save size={16} />
                  {editCount > 0 ? `Simpan (${editCount})` : 'Simpan'}
                </button>
                <button
                  type="button"
                  className={primaryButton}
                  disabled={busy || !postable}
                  title={
                    !postable
                      ? 'Hitung minimal 1 item dulu'
                      : approver
                        ? 'Post + jurnal'
                        : 'Ajukan ke approver untuk ACC'
                  }
                  onClick={() => void postOpname()}
                >
                  <Send size={16} />
                  {approver ? 'Post & Jurnal' : 'Ajukan ACC'}
                </button>
              </>
            )}
          </div>
        </div>
        {session.status !== 'posted' && session.rejected_reason && (
          <p role="note" className="rounded-lg bg-orange-50 p-3 text-sm text-orange-800">
            <strong>Pengajuan ditolak.</strong>
            {` Alasan: "${session.rejected_reason}". Perbaiki hitungan lalu ajukan ulang.`}
          </p>
        )}
        {awaiting && (
          <p role="note" className="rounded-lg bg-violet-50 p-3 text-sm text-violet-800">
            <strong>Menunggu persetujuan (ACC).</strong>
            {' Stok & jurnal belum berubah sampai approver menyetujui. Hitungan terkunci sementara.'}
          </p>
        )}
        <ViewTabs
          options={[
            ['count', `Hitung (${counts.todo})`],
            ['review', `Review (${counts.review})`],
          ]}
          value={tab}
          onChange={setTab}
        />
        {tab === 'count' ? (
          <div className="space-y-3">
            <div className="flex flex-wrap items-center gap-3">
              <SearchBox value={search} placeholder="Cari nama atau SKU…" onChange={setSearch} className="w-72" />
              <FilterChips label="Status hitung" options={COUNT_CHIPS} value={chip} onChange={setChip} />
              {categories.length > 1 && (
                <select
                  aria-label="Kategori"
                  value={category}
                  onChange={(e) => setCategory(e.target.value)}
                  className={filterSelect}
                >
                  <option value="">Semua kategori</option>
                  {categories.map((c) => (
                    <option key={c.id} value={c.id}>
                      {c.name}
                    </option>
                  ))}
                </select>
              )}
              {!final && (
                <>
                  <label className="inline-flex items-center gap-2 text-sm">
                    <input type="checkbox" checked={blind} onChange={(e) => setBlind(e.target.checked)} />
                    Mode Buta
                  </label>
                  <button type="button" className={actionButton} disabled={locked} onClick={markAsSystem}>
                    Sisa = sistem
                  </button>
                </>
              )}
            </div>
            <OpnameCountTable items={shown} edits={edits} locked={locked} blind={blind && !final} onEdit={onEdit} />
          </div>
        ) : (
          <OpnameReview session={session} items={items} />
        )}
      </div>
    </div>
  );
}

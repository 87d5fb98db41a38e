// Several guests paying one cart in parts, each part by its own method.
import { useEffect, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { X } from 'lucide-react';
import type { CartItem } from '../../shared/cart_store';
import { openConfirmModal } from '../../ui/confirm_modal';
import { formatCurrency } from '../../ui/money_format';
import { NumericKeypad } from '../../ui/numeric_keypad';
import { errorMessage, serverError } from '../api_errors';
import type { PaymentMethod } from '../checkout/payment_methods';
import { type GatewayCharge, pollCharge, splitChargeState } from '../gateway/gateway_api';
import { GatewayExpired, GatewayWaiting } from '../gateway/gateway_waiting';
import { splitResults, type SplitOperations } from './split_operations';
import { isGatewayMethod, splitMethodLabel } from './split_methods';
import {
  addAmountPart,
  assignedQty,
  autoBalance,
  type BillSplit,
  buildSplits,
  changeAssignment,
  choosePartError,
  MODE_LABELS,
  removeAmountPart,
  setPartAmount,
  splitFigures,
  type SplitMode,
  splitQuickAmounts,
  spreadLine,
} from './split_math';

export interface SplitResume {
  txnId: string;
  mode: SplitMode;
  splits: BillSplit[];
}

interface Props {
  total: number;
  subtotal: number;
  items: CartItem[];
  qrisImage: string | null;
  connected: boolean;
  digitalMethods: PaymentMethod[];
  resume: SplitResume | null;
  ops: SplitOperations;
  onClose(): void;
}

const cause = (e: unknown) => serverError(e) ?? errorMessage(e) ?? 'unknown';
const btn = 'rounded-lg border border-[var(--border-default)] px-2 py-1 text-sm disabled:opacity-50';

export function SplitBillDialog({
  total,
  subtotal,
  items,
  qrisImage,
  connected,
  digitalMethods,
  resume,
  ops,
  onClose,
}: Props) {
  const [mode, setMode] = useState<SplitMode>(resume?.mode ?? 'equal');
  const [count, setCount] = useState(2);
  const [splits, setSplits] = useState<BillSplit[]>(() => resume?.splits ?? buildSplits('equal', total, 2));
  const [txnId, setTxnId] = useState<string | null>(resume?.txnId ?? null);
  const [active, setActive] = useState<number | null>(null);
  const [activeItemPart, setActiveItemPart] = useState(0);
  const [method, setMethod] = useState('cash');
  const [keyed, setKeyed] = useState('');
  const [qrisOk, setQrisOk] = useState(false);
  const [approval, setApproval] = useState('');
  const [last4, setLast4] = useState('');
  const [busy, setBusy] = useState(false);
  const [finishing, setFinishing] = useState(false);
  const [charge, setCharge] = useState<{ charge: GatewayCharge; part: number; amount: number } | null>(null);
  const [expired, setExpired] = useState(false);
  const stopPoll = useRef<(() => void) | null>(null);
  const txnRef = useRef<string | null>(txnId);
  // One payment id per part, kept across a failed attempt: pressing again after a lost answer
  // names the same payment, which the service records once.
  const paymentIds = useRef(new Map<string, string>());
  txnRef.current = txnId;

  useEffect(() => () => stopPoll.current?.(), []);

  const f = splitFigures(splits, total, mode, items);
  const anyPaid = f.paidCount > 0;
  const serverSide = splits.some((p) => p.status === 'paid' && isGatewayMethod(p.method)) || isGatewayMethod(method);

  const rebuild = (m: SplitMode, n: number) => {
    if (anyPaid || resume) return;
    setMode(m);
    setCount(n);
    setSplits(buildSplits(m, total, n));
    setActive(null);
    setActiveItemPart(0);
  };

  const choose = (i: number) => {
    const error = choosePartError(splits, i, total, mode, items);
    if (error) {
      toast.error(error);
      return;
    }
    setActive(i);
    setMethod('cash');
    setKeyed('');
    setQrisOk(false);
    setApproval('');
    setLast4('');
    setExpired(false);
  };

  const markPaid = (i: number, fields: Partial<BillSplit>) =>
    setSplits((s) => s.map((p, j) => (j === i ? { ...p, ...fields, status: 'paid' } : p)));

  const transaction = async (server: boolean): Promise<string | null> => {
    if (txnRef.current) return txnRef.current;
    const id = server ? await ops.createServerSale() : await ops.createLocalSale();
    if (id) setTxnId(id);
    txnRef.current = id;
    return id;
  };

  const payDirect = async (i: number) => {
    const part = splits[i];
    let received = part.amount;
    let change = 0;
    let brand: string | undefined;
    if (method === 'cash') {
      received = keyed === '' ? 0 : Number.parseInt(keyed, 10) || 0;
      if (received < part.amount) return void toast.error('Uang tunai kurang');
      change = received - part.amount;
    } else if (method === 'qris_toko') {
      if (!qrisOk) return void toast.error('Konfirmasi pembayaran QRIS dulu');
    } else if (method.startsWith('edc_')) {
      if (approval.trim() === '') return void toast.error('Approval code wajib diisi');
      brand = method === 'edc_credit' ? 'credit' : method === 'edc_gpn' ? 'gpn' : 'debit';
    }
    if (busy) return;
    setBusy(true);
    try {
      const id = await transaction(serverSide);
      if (!id) return;
      const code = approval.trim() || undefined;
      const four = last4.trim() || undefined;
      if (serverSide) {
        const paymentId = paymentIds.current.get(part.id) ?? crypto.randomUUID();
        paymentIds.current.set(part.id, paymentId);
        await ops.recordServerPayment({
          transactionId: id,
          method,
          amount: part.amount,
          receivedAmount: received,
          paymentId,
        });
      } else {
        await ops.recordOfflinePayment({
          transactionId: id,
          method,
          amount: part.amount,
          receivedAmount: received,
          changeAmount: change,
          approvalCode: code,
          cardLastFour: four,
          cardBrand: brand,
        });
      }
      markPaid(i, { method, cashReceived: received, changeAmount: change, approvalCode: code, cardLast4: four });
      toast.success(`Split ${i + 1} dibayar — ${formatCurrency(part.amount)}`);
      setActive(null);
    } catch (e) {
      toast.error(`Gagal: ${cause(e).slice(0, 200)}`, { duration: 6000 });
    } finally {
      setBusy(false);
    }
  };

  const payGateway = async (i: number) => {
    if (!connected) return void toast.error('Pembayaran digital butuh koneksi internet');
    if (busy) return;
    const part = splits[i];
    const chosen = method;
    setBusy(true);
    try {
      const id = await transaction(true);
      if (!id) return;
      let c: GatewayCharge;
      try {
        c = await ops.chargeDigital(chosen, part.amount, id);
      } catch (e) {
        toast.error(`Gagal charge digital: ${cause(e).slice(0, 200)}`, { duration: 6000 });
        return;
      }
      setCharge({ charge: c, part: i, amount: part.amount });
      stopPoll.current = pollCharge(
        c.orderId,
        splitChargeState,
        {
          onPaid: () => {
            stopPoll.current = null;
            setCharge(null);
            setActive(null);
            markPaid(i, { method: chosen, cashReceived: part.amount, changeAmount: 0, referenceId: c.orderId });
            ops
              .recordServerPayment({ transactionId: id, method: chosen, amount: part.amount, referenceId: c.orderId })
              .then(() => toast.success(`Split ${i + 1} dibayar via ${splitMethodLabel(chosen)}`))
              .catch((e: unknown) =>
                toast.error(
                  `Gateway sudah diterima tapi gagal disimpan ke server: ${cause(e).slice(0, 150)}.\nOrder ID: ${c.orderId} — catat untuk rekonsiliasi manual.`,
                  { duration: 12000 },
                ),
              );
          },
          onEnded: () => {
            stopPoll.current = null;
            setCharge(null);
            setExpired(true);
            toast.error('Pembayaran digital expired/dibatalkan');
          },
        },
        undefined,
        ops.checkCharge,
      );
    } finally {
      setBusy(false);
    }
  };

  const finish = async () => {
    if (!f.finishable) return void toast.error('Masih ada split yang belum dibayar');
    setFinishing(true);
    try {
      const { results, received } = splitResults(splits);
      await ops.allPaid(results, received, txnRef.current, splits);
    } catch (e) {
      toast.error(errorMessage(e) ?? 'Gagal menyelesaikan');
    } finally {
      setFinishing(false);
    }
  };

  const closeOrHold = async () => {
    if (charge) {
      const ok = await openConfirmModal({
        title: 'Pembayaran digital sedang berjalan',
        message: 'Tutup dan tahan transaksi ini untuk dilanjutkan nanti? Sesi pembayaran digital akan dibatalkan.',
        confirmText: 'Ya, tahan',
        cancelText: 'Lanjutkan bayar',
        tone: 'warning',
      });
      if (!ok) return;
      stopPoll.current?.();
      setCharge(null);
    }
    if (!txnRef.current) return onClose();
    try {
      await ops.hold(txnRef.current, mode, splits);
    } catch (e) {
      toast.error(`Gagal menahan: ${errorMessage(e) ?? ''}`);
    }
  };

  const cancelVoid = async () => {
    const ok = await openConfirmModal({
      title: 'Batalkan transaksi?',
      message: anyPaid
        ? `Transaksi akan di-void dan ${formatCurrency(f.paid)} yang sudah dibayar perlu di-refund manual untuk pembayaran digital. Tindakan ini tidak bisa di-undo.`
        : 'Transaksi akan di-void. Tindakan ini tidak bisa di-undo.',
      confirmText: 'Ya, batalkan',
      cancelText: 'Tidak jadi',
      tone: 'danger',
    });
    if (!ok) return;
    stopPoll.current?.();
    setCharge(null);
    if (!txnRef.current) return onClose();
    try {
      await ops.voidTransaction(txnRef.current);
    } catch (e) {
      toast.error(`Gagal void transaksi: ${cause(e).slice(0, 100)}`);
    }
    onClose();
  };

  const activePart = active !== null ? splits[active] : null;
  const keyedNumber = keyed === '' ? 0 : Number.parseInt(keyed, 10) || 0;
  const methodChip = (id: string, label: string, dim = false) => (
    <button
      key={id}
      type="button"
      aria-pressed={method === id}
      onClick={() => {
        if (id === 'qris_toko' && !qrisImage) return void toast.error('QRIS Toko belum diatur');
        if (isGatewayMethod(id) && !connected) return void toast.error('Butuh koneksi internet');
        setMethod(id);
      }}
      className={`${btn} ${method === id ? 'border-[var(--accent)] font-semibold' : ''} ${dim ? 'opacity-50' : ''}`}
    >
      {label}
    </button>
  );

  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/50 p-4"
      role="dialog"
      aria-label="Split Bill — Pembayaran Terbagi"
    >
      <div className="flex max-h-full w-full max-w-5xl flex-col overflow-hidden rounded-2xl bg-[var(--surface)] text-[var(--text)] shadow-2xl">
        <header className="flex items-start justify-between border-b border-[var(--border)] px-5 py-3">
          <div>
            <h2 className="text-lg font-bold">Split Bill — Pembayaran Terbagi</h2>
            <p className="text-sm text-[var(--text2)]">
              Total: {formatCurrency(total)} · Sudah dibayar: {formatCurrency(f.paid)} · Sisa:{' '}
              {formatCurrency(f.remaining)}
              {!connected && ' (Offline — digital tidak tersedia)'}
            </p>
            {resume && (
              <p className="text-xs font-semibold text-amber-700">
                Lanjutan pembayaran tertahan — {f.paidCount}/{splits.length} split sudah lunas
              </p>
            )}
          </div>
          <button
            type="button"
            title={txnId ? 'Tahan & Tutup (lanjutkan dari Riwayat Pesanan)' : 'Tutup'}
            aria-label="Tutup"
            onClick={() => void closeOrHold()}
          >
            <X size={20} />
          </button>
        </header>
        <div className="grid min-h-0 flex-1 grid-cols-2 gap-4 overflow-auto p-4">
          <div className="space-y-3">
            <div className="grid grid-cols-3 gap-2">
              {(Object.keys(MODE_LABELS) as SplitMode[]).map((m) => (
                <button
                  key={m}
                  type="button"
                  disabled={anyPaid || !!resume}
                  aria-pressed={mode === m}
                  onClick={() => rebuild(m, 2)}
                  className={`${btn} ${mode === m ? 'border-[var(--accent)] font-semibold' : ''}`}
                >
                  {MODE_LABELS[m]}
                </button>
              ))}
            </div>
            {mode === 'equal' && (
              <div className="flex items-center gap-2 text-sm">
                <span>Jumlah Orang</span>
                <button
                  type="button"
                  className={btn}
                  disabled={anyPaid || !!resume || count <= 2}
                  onClick={() => rebuild('equal', count - 1)}
                >
                  −
                </button>
                <span data-testid="people">{splits.length}</span>
                <button
                  type="button"
                  className={btn}
                  disabled={anyPaid || !!resume || count >= 20}
                  onClick={() => rebuild('equal', count + 1)}
                >
                  +
                </button>
                <span className="text-xs text-[var(--text3)]">Setiap orang bayar sama rata</span>
              </div>
            )}
            {mode === 'amount' && (
              <div className="space-y-1 text-sm">
                <p className="font-semibold">Atur Nominal Tiap Split</p>
                {splits.map((p, i) => (
                  <label key={p.id} className="flex items-center gap-2">
                    Split {i + 1}
                    <input
                      aria-label={`Nominal split ${i + 1}`}
                      inputMode="numeric"
                      disabled={p.status === 'paid'}
                      value={p.amount}
                      onChange={(e) => setSplits((s) => setPartAmount(s, i, Number(e.target.value)))}
                      className="w-32 rounded border border-[var(--border-default)] bg-[var(--bg)] px-2 py-1"
                    />
                  </label>
                ))}
                <p>
                  Total: {formatCurrency(f.assigned)} / {formatCurrency(total)}
                </p>
                <div className="flex gap-2">
                  <button
                    type="button"
                    className={btn}
                    onClick={() => {
                      const r = addAmountPart(splits);
                      if (r.ok) setSplits(r.splits);
                      else toast.error(r.error);
                    }}
                  >
                    Tambah
                  </button>
                  <button
                    type="button"
                    className={btn}
                    onClick={() => {
                      const r = autoBalance(splits, total);
                      if (r.ok) setSplits(r.splits);
                      else toast.error(r.error);
                    }}
                  >
                    Auto-balance ke split terakhir
                  </button>
                </div>
              </div>
            )}
            {mode === 'item' && (
              <div className="space-y-2 text-sm">
                <div className="flex items-center gap-2">
                  <span>Jumlah Split</span>
                  <button
                    type="button"
                    className={btn}
                    disabled={anyPaid || !!resume || splits.length <= 2}
                    onClick={() => rebuild('item', splits.length - 1)}
                  >
                    −
                  </button>
                  <span>{splits.length}</span>
                  <button
                    type="button"
                    className={btn}
                    disabled={anyPaid || !!resume || splits.length >= 6}
                    onClick={() => rebuild('item', splits.length + 1)}
                  >
                    +
                  </button>
                </div>
                <p className="text-xs text-[var(--text3)]">Pilih split aktif lalu klik +/- pada item</p>
                <div className="flex flex-wrap items-center gap-1">
                  <span>Assign ke </span>
                  {splits.map((p, i) => (
                    <button
                      key={p.id}
                      type="button"
                      aria-pressed={activeItemPart === i}
                      onClick={() => setActiveItemPart(i)}
                      className={`${btn} ${activeItemPart === i ? 'border-[var(--accent)] font-semibold' : ''}`}
                    >
                      Split {i + 1}
                    </button>
                  ))}
                </div>
                {items.map((l) => {
                  const left = l.qty - assignedQty(splits, l.variantId);
                  const mine = splits[activeItemPart]?.itemAssignments?.[l.variantId] ?? 0;
                  return (
                    <div
                      key={l.variantId}
                      className="flex items-center justify-between gap-2 rounded-lg bg-[var(--surface2)] px-2 py-1"
                      data-testid={`assign-${l.variantId}`}
                    >
                      <div>
                        <p className="font-medium">{l.name}</p>
                        <p className="text-xs text-[var(--text3)]">
                          {l.qty}× · {formatCurrency(l.price)} · {left <= 0 ? '✓ Selesai' : `Sisa: ${left}`}
                        </p>
                      </div>
                      <div className="flex items-center gap-1">
                        <button
                          type="button"
                          className={btn}
                          aria-label={`Kurangi ${l.name}`}
                          onClick={() =>
                            setSplits((s) => changeAssignment(s, items, total, activeItemPart, l.variantId, -1))
                          }
                        >
                          −
                        </button>
                        <span>{mine}</span>
                        <button
                          type="button"
                          className={btn}
                          aria-label={`Tambah ${l.name}`}
                          onClick={() =>
                            setSplits((s) => changeAssignment(s, items, total, activeItemPart, l.variantId, 1))
                          }
                        >
                          +
                        </button>
                        <button
                          type="button"
                          className={btn}
                          disabled={anyPaid}
                          onClick={() => setSplits((s) => spreadLine(s, items, total, l.variantId))}
                        >
                          Bagi rata
                        </button>
                      </div>
                    </div>
                  );
                })}
                {!f.exact && (
                  <p className="text-xs text-amber-700">
                    Item belum semua dibagikan (
                    {formatCurrency(
                      Math.max(0, subtotal - items.reduce((s, l) => s + l.price * assignedQty(splits, l.variantId), 0)),
                    )}{' '}
                    belum di-assign)
                  </p>
                )}
              </div>
            )}
            <div>
              <p className="text-sm font-semibold">
                Daftar Split ({f.paidCount}/{splits.length} dibayar)
              </p>
              <ul className="space-y-1">
                {splits.map((p, i) => (
                  <li
                    key={p.id}
                    className="flex items-center justify-between rounded-lg border border-[var(--border)] px-2 py-1 text-sm"
                    data-testid={`split-${i + 1}`}
                  >
                    <span>
                      <b>Split {i + 1}</b>{' '}
                      <span className="text-xs text-[var(--text3)]">
                        {p.status === 'paid'
                          ? `Lunas via ${splitMethodLabel(p.method ?? 'cash')}`
                          : mode === 'item'
                            ? `${Object.values(p.itemAssignments ?? {}).reduce((a, b) => a + b, 0)} item`
                            : mode === 'amount'
                              ? 'Manual'
                              : 'Sama rata'}
                      </span>
                    </span>
                    <span className="flex items-center gap-2">
                      {formatCurrency(p.amount)}
                      {p.status === 'paid' ? (
                        <span className="rounded bg-green-100 px-1 text-xs font-bold text-green-700">LUNAS</span>
                      ) : (
                        p.amount > 0 && (
                          <button type="button" className={btn} onClick={() => choose(i)}>
                            Bayar
                          </button>
                        )
                      )}
                      {mode === 'amount' && p.status !== 'paid' && (
                        <button
                          type="button"
                          title="Hapus split"
                          aria-label="Hapus split"
                          className="text-[var(--danger)]"
                          onClick={() => {
                            const r = removeAmountPart(splits, i);
                            if (r.ok) setSplits(r.splits);
                            else toast.error(r.error);
                          }}
                        >
                          ×
                        </button>
                      )}
                    </span>
                  </li>
                ))}
              </ul>
            </div>
          </div>
          <div className="space-y-3">
            {charge ? (
              <GatewayWaiting
                title={`Menunggu Pembayaran ${splitMethodLabel(charge.charge.method)}`}
                amount={charge.amount}
                charge={charge.charge}
                onCancel={() => {
                  stopPoll.current?.();
                  setCharge(null);
                }}
              />
            ) : expired ? (
              <GatewayExpired retryLabel="Coba Metode Lain" onRetry={() => setExpired(false)} />
            ) : activePart && active !== null ? (
              <div className="space-y-3" data-testid="part-panel">
                <p className="font-bold">Bayar Split {active + 1}</p>
                <p className="text-xs font-semibold">Metode</p>
                <div className="flex flex-wrap gap-1">
                  {methodChip('cash', 'Tunai')}
                  {methodChip('qris_toko', 'QRIS Toko', !qrisImage)}
                  {methodChip('edc_debit', 'EDC Debit')}
                  {methodChip('edc_credit', 'EDC Kredit')}
                  {methodChip('edc_gpn', 'EDC GPN')}
                </div>
                {digitalMethods.length > 0 && (
                  <div>
                    <p className="text-xs font-semibold">Pembayaran Digital</p>
                    <div className="flex flex-wrap gap-1">
                      {digitalMethods.map((m) => methodChip(m.id, m.name, !connected))}
                    </div>
                  </div>
                )}
                {method === 'cash' && (
                  <div className="space-y-2">
                    <p className="text-sm">
                      Diterima: <b>{formatCurrency(keyedNumber)}</b>
                    </p>
                    {keyedNumber > activePart.amount && (
                      <p className="text-sm text-[var(--success)]">
                        Kembali: {formatCurrency(keyedNumber - activePart.amount)}
                      </p>
                    )}
                    {keyedNumber > 0 && keyedNumber < activePart.amount && (
                      <p className="text-sm text-[var(--danger)]">
                        Kurang: {formatCurrency(activePart.amount - keyedNumber)}
                      </p>
                    )}
                    <div className="flex flex-wrap gap-1">
                      {splitQuickAmounts(activePart.amount).map((a) => (
                        <button key={a} type="button" className={btn} onClick={() => setKeyed(String(a))}>
                          {a === activePart.amount ? 'Pas' : formatCurrency(a)}
                        </button>
                      ))}
                    </div>
                    <NumericKeypad value={keyed} onChange={setKeyed} />
                  </div>
                )}
                {method === 'qris_toko' && qrisImage && (
                  <div className="space-y-1 text-center text-sm">
                    <img src={qrisImage} alt="QRIS Toko" className="mx-auto h-40 w-40 object-contain" />
                    <p>Minta pelanggan scan QR di atas</p>
                    <p className="text-xs text-[var(--text3)]">GoPay, OVO, DANA, ShopeePay, m-Banking</p>
                    <label className="flex items-center justify-center gap-2">
                      <input type="checkbox" checked={qrisOk} onChange={(e) => setQrisOk(e.target.checked)} />{' '}
                      Pembayaran sudah diterima
                    </label>
                  </div>
                )}
                {method.startsWith('edc_') && (
                  <div className="space-y-1 text-sm">
                    <p>Proses di EDC, lalu masukkan data:</p>
                    <label className="block">
                      Approval Code *
                      <input
                        value={approval}
                        onChange={(e) => setApproval(e.target.value)}
                        className="mt-1 w-full rounded border border-[var(--border-default)] bg-[var(--bg)] px-2 py-1"
                      />
                    </label>
                    <label className="block">
                      4 Digit Terakhir Kartu
                      <input
                        value={last4}
                        inputMode="numeric"
                        onChange={(e) => setLast4(e.target.value.replace(/\D/g, '').slice(0, 4))}
                        className="mt-1 w-full rounded border border-[var(--border-default)] bg-[var(--bg)] px-2 py-1"
                      />
                    </label>
                  </div>
                )}
                {isGatewayMethod(method) && (
                  <p className="text-sm text-[var(--text2)]">
                    Klik tombol di bawah untuk generate kode pembayaran ({formatCurrency(activePart.amount)})
                  </p>
                )}
                <button
                  type="button"
                  disabled={busy}
                  onClick={() => void (isGatewayMethod(method) ? payGateway(active) : payDirect(active))}
                  className="w-full rounded-xl bg-[var(--accent)] py-3 font-semibold text-white disabled:opacity-50"
                >
                  {isGatewayMethod(method)
                    ? `Buat Pembayaran ${splitMethodLabel(method)} — ${formatCurrency(activePart.amount)}`
                    : `Bayar Split ${active + 1} — ${formatCurrency(activePart.amount)}`}
                </button>
              </div>
            ) : (
              <div className="space-y-2 rounded-xl bg-[var(--surface2)] p-4 text-sm">
                {f.finishable ? (
                  <>
                    <p className="font-bold">Semua Split Lunas</p>
                    <p>Klik &apos;Selesaikan &amp; Cetak Struk&apos; di bawah untuk melanjutkan.</p>
                  </>
                ) : (
                  <>
                    <p className="font-bold">Pilih split untuk dibayar</p>
                    <p>
                      {f.paidCount} dari {splits.length} split sudah dibayar
                    </p>
                  </>
                )}
                {anyPaid && (
                  <div className="border-t border-[var(--border)] pt-2">
                    <p className="font-semibold">Ringkasan Pembayaran</p>
                    {splits.map(
                      (p, i) =>
                        p.status === 'paid' && (
                          <p key={p.id} className="flex justify-between">
                            <span>
                              Split {i + 1} · {splitMethodLabel(p.method ?? 'cash')}
                            </span>
                            <span>{formatCurrency(p.amount)}</span>
                          </p>
                        ),
                    )}
                    <p className="flex justify-between font-bold">
                      <span>Total Diterima</span>
                      <span>{formatCurrency(f.paid)}</span>
                    </p>
                  </div>
                )}
              </div>
            )}
          </div>
        </div>
        <footer className="space-y-2 border-t border-[var(--border)] px-5 py-3">
          <div className="h-2 overflow-hidden rounded bg-[var(--surface2)]">
            <div
              className="h-full bg-[var(--accent)]"
              style={{ width: `${total > 0 ? Math.round((f.paid / total) * 100) : 0}%` }}
            />
          </div>
          <div className="flex items-center gap-2 text-sm">
            <span>{total > 0 ? Math.round((f.paid / total) * 100) : 0}% terbayar</span>
            {mode !== 'equal' && f.assigned !== total && (
              <span className="text-amber-700">
                ⚠ Total split: {formatCurrency(f.assigned)} (harus {formatCurrency(total)})
              </span>
            )}
            <span className="ml-auto" />
            {txnId && (
              <button type="button" className={`${btn} text-[var(--danger)]`} onClick={() => void cancelVoid()}>
                Batalkan &amp; Void
              </button>
            )}
            {!f.finishable && (
              <button type="button" className={btn} onClick={() => void closeOrHold()}>
                Tahan Pembayaran
              </button>
            )}
            <button
              type="button"
              disabled={!f.finishable || finishing}
              onClick={() => void finish()}
              className="rounded-lg bg-[var(--accent)] px-4 py-2 font-semibold text-white disabled:opacity-50"
            >
              {finishing ? 'Menyelesaikan...' : 'Selesaikan & Cetak Struk'}
            </button>
          </div>
        </footer>
      </div>
    </div>
  );
}

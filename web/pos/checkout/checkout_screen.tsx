// Paying the cart: order details, customer, points, promotions, the method and its panel, then
// the success screen with the receipt.
import { useEffect, useMemo, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { ArrowLeft, ChevronDown, CreditCard, QrCode, Wallet, Wifi } from 'lucide-react';
import { useConnectivityStore } from '../../cloud/connectivity';
import { cancelDraftSave, deleteDraftCart } from '../cart/draft_cart';
import { syncNow } from '../../local-data/sync_engine';
import { useAuthStore } from '../../cloud/auth_store';
import { type OrderType, useCartStore } from '../../shared/cart_store';
import { useTaxConfigStore } from '../../shared/tax_config_store';
import { formatCurrency } from '../../ui/money_format';
import { errorMessage, serverError } from '../api_errors';
import { computeTotals, pointChoices } from '../cart/cart_math';
import { foodServiceOn } from '../cart/fnb';
import { type DiningTableChoice, loadOrderTables, tablePlace } from '../cart/kitchen_api';
import { CompDialog } from '../complimentary/comp_dialog';
import { COMP_ROLES, markComplimentary } from '../complimentary/comp_api';
import { freshGatewayMemory } from '../gateway/gateway_api';
import { GatewayPanel } from '../gateway/gateway_panel';
import { PromoPanel } from '../promotions/promo_panel';
import { loadHeldSplitBill, removeHeldSplitBill, resumedTotals } from '../split/held_bills';
import { splitOperations } from '../split/split_checkout';
import { isGatewayMethod } from '../split/split_methods';
import { SplitBillDialog, type SplitResume } from '../split/split_bill_dialog';
import { api } from '../../cloud/api';
import type { AppliedPromo } from '../receipt/receipt_types';
import type { PosCustomer } from '../screen/catalogue';
import type { Checked, CustomerCredit } from './counter_payments';
import { type LoyaltyInfo, loadCredit, loadLoyalty, loadStaticQris } from './customer_info';
import { CardPanel, CashPanel, CreditPanel, QrisTokoPanel } from './payment_panels';
import { cardMethods, digitalMethods, isCardMethod, loadPaymentMethods, type PaymentMethod } from './payment_methods';
import { type CheckoutContext, createSale, finishPayment, freshMemory, payAtCounter } from './sale_flow';
import { type PaidSale, SuccessView } from './success_view';

interface Props {
  customers: PosCustomer[];
  onBack(): void;
  onComplete(): void;
}

function CustomerPicker({ customers, onPick }: { customers: PosCustomer[]; onPick(c: PosCustomer): void }) {
  const [q, setQ] = useState('');
  const matches = useMemo(() => {
    const t = q.trim().toLowerCase();
    if (!t) return [];
    return customers.filter((c) => (c.name ?? '').toLowerCase().includes(t) || (c.phone ?? '').includes(t)).slice(0, 8);
  }, [customers, q]);
  return (
    <div>
      <input
        value={q}
        onChange={(e) => setQ(e.target.value)}
        placeholder="Cari pelanggan..."
        className="w-full rounded-lg border border-[var(--border-default)] bg-[var(--bg)] px-2 py-1.5 text-sm"
      />
      {q.trim() !== '' && (
        <div className="mt-1 max-h-40 overflow-auto rounded-lg border border-[var(--border)]">
          {matches.length === 0 ? (
            <p className="p-2 text-xs text-[var(--text3)]">Tidak ditemukan</p>
          ) : (
            matches.map((c) => (
              <button
                key={c.id}
                type="button"
                onClick={() => onPick(c)}
                className="block w-full px-2 py-1.5 text-left text-sm hover:bg-[var(--surface2)]"
              >
                {c.name || c.phone}{' '}
                {c.name && c.phone ? <span className="text-xs text-[var(--text3)]">{c.phone}</span> : null}
              </button>
            ))
          )}
        </div>
      )}
    </div>
  );
}

function Section({ title, children }: { title: string; children: React.ReactNode }) {
  return (
    <section className="space-y-2 rounded-xl border border-[var(--border)] bg-[var(--surface)] p-3">
      <h3 className="text-xs font-semibold uppercase text-[var(--text2)]">{title}</h3>
      {children}
    </section>
  );
}

export function CheckoutScreen({ customers, onBack, onComplete }: Props) {
  const cart = useCartStore();
  const auth = useAuthStore();
  const taxConfig = useTaxConfigStore((s) => s.config);
  const connected = useConnectivityStore((s) => s.isConnected);
  const fnb = foodServiceOn(auth.user);
  const memory = useRef(freshMemory());
  const gateway = useRef(freshGatewayMemory());
  const [splitOpen, setSplitOpen] = useState(false);
  const [splitResume, setSplitResume] = useState<SplitResume | null>(null);
  const [compOpen, setCompOpen] = useState(false);

  const [methods, setMethods] = useState<PaymentMethod[]>([]);
  const [qrisImage, setQrisImage] = useState<string | null>(null);
  const [method, setMethod] = useState<string>('cash');
  const [digitalOpen, setDigitalOpen] = useState(true);
  const [loyalty, setLoyalty] = useState<LoyaltyInfo | null>(null);
  const [credit, setCredit] = useState<CustomerCredit | null>(null);
  const [pointsChosen, setPointsChosen] = useState(0);
  const [pointsField, setPointsField] = useState('');
  const [promoDiscount, setPromoDiscount] = useState(0);
  const [promos, setPromos] = useState<AppliedPromo[]>([]);
  const [processing, setProcessing] = useState(false);
  const [tables, setTables] = useState<DiningTableChoice[] | null>(null);
  const [paid, setPaid] = useState<PaidSale | null>(null);

  useEffect(() => {
    void loadPaymentMethods().then(setMethods);
    void loadStaticQris(auth.outletId).then(setQrisImage);
  }, [auth.outletId]);

  // A held split bill handed over by the orders page opens the split dialog at once.
  useEffect(() => {
    const txnId = useCartStore.getState().splitResumeTxnId;
    if (!txnId) return;
    const held = loadHeldSplitBill(txnId);
    memory.current.saleId = txnId;
    memory.current.newSale = true;
    if (held) {
      memory.current.totals = resumedTotals(held, useTaxConfigStore.getState().config);
      setPromos(held.promos ?? []);
      setSplitResume({ txnId, mode: held.mode, splits: held.splits });
    } else setSplitResume({ txnId, mode: 'equal', splits: [] });
    setSplitOpen(true);
  }, []);

  useEffect(() => {
    if (!fnb && cart.orderType === 'dine_in') cart.setOrderType('takeaway');
  }, [fnb, cart]);

  const dineIn = fnb && cart.orderType === 'dine_in';
  // A table picked here is in the list; one handed over with the cart may not be.
  const chosenTable = tables?.find((t) => t.id === cart.tableId) ?? null;
  useEffect(() => {
    if (!dineIn || cart.tableId) return;
    let live = true;
    loadOrderTables(auth.outletId)
      .then((list) => live && setTables(list))
      .catch(() => live && setTables([]));
    return () => {
      live = false;
    };
  }, [dineIn, cart.tableId, auth.outletId]);

  useEffect(() => {
    setLoyalty(null);
    setCredit(null);
    setPointsChosen(0);
    if (!cart.customerId) return;
    let live = true;
    void loadLoyalty(cart.customerId).then((l) => live && setLoyalty(l));
    void loadCredit(cart.customerId).then((c) => live && setCredit(c));
    return () => {
      live = false;
    };
  }, [cart.customerId]);

  const subtotal = cart.subtotal();
  const liveTotals = computeTotals({
    subtotal,
    taxConfig,
    promoDiscount,
    pointsValue: loyalty?.valuePerPoint ?? 0,
    maxRedeemPercent: loyalty?.maxRedeemPercent ?? 100,
    pointsChosen,
    pointsBalance: loyalty?.balance ?? 0,
  });
  // Once the sale is written, a retry charges what was written.
  const totals = memory.current.totals ?? liveTotals;
  const saleWritten = memory.current.saleId !== null;

  const creditOffered = credit !== null && credit.credit_limit !== null && credit.credit_status === 'active';
  const digital = digitalMethods(methods);
  const cards = cardMethods(methods);
  const outlet = auth.outlets.find((o) => o.id === auth.outletId);

  const context = (): CheckoutContext => ({
    orgId: auth.orgId,
    outletId: auth.outletId,
    outletCode: typeof outlet?.code === 'string' ? outlet.code : null,
    userId: auth.user?.id ?? '',
    userName: auth.user?.name ?? '',
    connected: useConnectivityStore.getState().isConnected,
    cart: {
      items: cart.items,
      orderType: cart.orderType,
      tableId: cart.tableId,
      tableNumber: cart.tableNumber,
      guestCount: cart.guestCount,
      notes: cart.notes,
      customerId: cart.customerId,
      customerName: cart.customerName,
      draftTxnId: cart.draftTxnId,
    },
    totals,
    promos,
  });

  const pay = async (checked: Checked, received: number, creditTerms?: string) => {
    if (!checked.ok) {
      toast.error(checked.error);
      return;
    }
    if (processing) return;
    setProcessing(true);
    try {
      const ctx = context();
      const id = await payAtCounter(ctx, memory.current, checked.payment);
      if (!id) return;
      const result = await finishPayment(ctx, memory.current, creditTerms !== undefined ? { creditTerms } : {});
      setPaid({
        result,
        method: checked.payment.method,
        cashReceived: checked.payment.method === 'cash' ? received : 0,
        totals: memory.current.totals ?? ctx.totals,
        promos,
        newSale: memory.current.newSale,
      });
    } catch (e) {
      toast.error(serverError(e) ?? errorMessage(e) ?? 'Gagal');
    } finally {
      setProcessing(false);
    }
  };

  const newTransaction = () => {
    memory.current = freshMemory();
    setPaid(null);
    setPromoDiscount(0);
    setPromos([]);
    setPointsChosen(0);
    cart.clear();
    void deleteDraftCart();
    onComplete();
  };

  if (paid) return <SuccessView paid={paid} onNew={newTransaction} />;

  const closeSplit = () => {
    setSplitOpen(false);
    setSplitResume(null);
    useCartStore.getState().setSplitResumeTxnId(null);
  };
  const leaveToCashier = () => {
    closeSplit();
    cancelDraftSave();
    cart.clear();
    void deleteDraftCart();
    onComplete();
  };
  const ops = splitOperations({
    context,
    memory: memory.current,
    gateway: gateway.current,
    afterHold: leaveToCashier,
    afterVoid: leaveToCashier,
    onAllPaid: async (results, received, txnId, splits) => {
      const ctx = context();
      setSplitOpen(false);
      if (txnId && splits.some((p) => p.status === 'paid' && isGatewayMethod(p.method)) && ctx.connected) {
        try {
          await api.post(`/transactions/${encodeURIComponent(txnId)}/complete`);
        } catch (e) {
          const text = serverError(e) ?? errorMessage(e) ?? '';
          if (!text.includes('completed') && !text.includes('status'))
            toast.error(`Gagal update status server: ${text.slice(0, 150)}`, { duration: 8000 });
        }
      }
      if (txnId) {
        removeHeldSplitBill(txnId);
        if (!memory.current.saleId)
          Object.assign(memory.current, { saleId: txnId, newSale: false, totals: ctx.totals });
      }
      memory.current.paid = true;
      useCartStore.getState().setSplitResumeTxnId(null);
      const result = await finishPayment(ctx, memory.current);
      setPaid({
        result,
        method: results[0]?.method ?? 'cash',
        cashReceived: received,
        totals: memory.current.totals ?? ctx.totals,
        promos,
        newSale: memory.current.newSale,
        splits: results.map((r) => ({
          index: r.index,
          method: r.method,
          amount: r.amount,
          cashReceived: r.cashReceived,
          changeAmount: r.changeAmount,
          approvalCode: r.approvalCode ?? null,
        })),
      });
    },
  });

  const openSplit = () => {
    if (cart.items.length === 0) return void toast.error('Keranjang kosong');
    if (totals.toPay < 2) return void toast.error('Total terlalu kecil untuk di-split');
    setSplitOpen(true);
  };
  const openComp = () => {
    if (cart.items.length === 0) return void toast.error('Keranjang kosong');
    if (!connected) return void toast.error('Butuh koneksi internet');
    setCompOpen(true);
  };
  const confirmComp = async (input: { category: string; reason: string; pin: string }, label: string) => {
    const ctx = context();
    if (!ctx.connected)
      return void toast.error('Tandai gratis butuh koneksi internet (PIN manager + journal pair tidak bisa offline)');
    const id = await createSale(ctx, memory.current);
    if (!id) return;
    try {
      await syncNow();
    } catch {
      // The marking below reports a sale the service does not know.
    }
    await markComplimentary(id, input);
    memory.current.paid = true;
    setCompOpen(false);
    const result = await finishPayment(ctx, memory.current);
    setPaid({
      result,
      method: 'complimentary',
      cashReceived: 0,
      totals: memory.current.totals ?? ctx.totals,
      promos,
      newSale: memory.current.newSale,
    });
    toast.success(`Transaksi ditandai gratis (${label})`);
  };

  const choices = loyalty ? pointChoices(totals.redeemablePoints, loyalty.balance) : [];
  const cap = loyalty ? Math.min(totals.redeemablePoints, loyalty.balance) : 0;
  const methodButton = (id: string, label: string, Icon: typeof Wallet, dim = false) => (
    <button
      key={id}
      type="button"
      aria-pressed={method === id}
      onClick={() => setMethod(id)}
      className={`flex items-center gap-2 rounded-xl border px-3 py-2 text-sm ${method === id ? 'border-[var(--accent)] bg-[var(--accent-light)] font-semibold' : 'border-[var(--border-default)]'} ${dim ? 'opacity-50' : ''}`}
    >
      <Icon size={16} /> {label}
    </button>
  );

  let panel: React.ReactNode = null;
  const common = { toPay: totals.toPay, processing, onPay: pay };
  if (method === 'cash') panel = <CashPanel {...common} />;
  else if (method === 'qris_toko') panel = <QrisTokoPanel {...common} imageUrl={qrisImage} />;
  else if (isCardMethod(method)) panel = <CardPanel key={method} {...common} method={method} />;
  else if (method === 'credit') panel = <CreditPanel {...common} customerId={cart.customerId} credit={credit} />;
  else {
    const chosen = digital.find((m) => m.id === method);
    panel = (
      <GatewayPanel
        key={method}
        methodId={method}
        name={chosen?.name ?? method}
        toPay={totals.toPay}
        context={context}
        memory={memory.current}
        gateway={gateway.current}
        onPaid={(result) => {
          const ctx = context();
          setPaid({
            result,
            method,
            cashReceived: 0,
            totals: memory.current.totals ?? ctx.totals,
            promos,
            newSale: false,
          });
        }}
      />
    );
  }

  return (
    <div className="flex h-full min-h-0 flex-1 flex-col bg-[var(--bg)] text-[var(--text)]" data-screen="checkout">
      <header className="flex items-center gap-3 border-b border-[var(--border)] bg-[var(--surface)] px-4 py-3">
        <button type="button" aria-label="Kembali" onClick={onBack} disabled={processing}>
          <ArrowLeft size={20} />
        </button>
        <h1 className="text-lg font-bold">Pembayaran</h1>
        <span className="ml-auto text-lg font-bold text-[var(--accent)]">{formatCurrency(totals.toPay)}</span>
      </header>
      <div className="grid min-h-0 flex-1 grid-cols-[1fr_400px] gap-4 overflow-auto p-4">
        <div className="space-y-3">
          {cart.draftTxnId && (
            <div className="rounded-xl border border-orange-300 bg-orange-50 p-3 text-sm text-orange-900">
              <p className="font-semibold">Lanjut Bayar — Pesanan Dapur</p>
              <p>
                {cart.tableNumber && `Meja ${cart.tableNumber} · `}
                {cart.customerName && `${cart.customerName} · `}
                {cart.totalItems()} item · {formatCurrency(subtotal)}
              </p>
            </div>
          )}
          {fnb && (
            <Section title="Tipe Order">
              <div className="grid grid-cols-3 gap-1">
                {(
                  [
                    ['dine_in', 'Dine In'],
                    ['takeaway', 'Take Away'],
                    ['delivery', 'Delivery'],
                  ] as [OrderType, string][]
                ).map(([id, label]) => (
                  <button
                    key={id}
                    type="button"
                    disabled={saleWritten}
                    aria-pressed={cart.orderType === id}
                    onClick={() => cart.setOrderType(id)}
                    className={`rounded-lg border py-1.5 text-sm ${cart.orderType === id ? 'border-[var(--accent)] font-semibold' : 'border-[var(--border-default)]'}`}
                  >
                    {label}
                  </button>
                ))}
              </div>
              {dineIn && (
                <div className="space-y-2">
                  <p className="text-xs font-semibold">Pilih Meja</p>
                  {cart.tableId ? (
                    <div
                      className="flex items-center justify-between rounded-lg bg-[var(--surface2)] px-2 py-1 text-sm"
                      data-testid="chosen-table"
                    >
                      <span>
                        <span className="font-semibold">Meja {cart.tableNumber}</span>
                        {chosenTable && (
                          <span className="text-xs text-[var(--text3)]"> · {tablePlace(chosenTable)}</span>
                        )}
                      </span>
                      <button
                        type="button"
                        disabled={saleWritten}
                        onClick={() => cart.setTableInfo(null, null)}
                        className="text-xs text-[var(--accent)]"
                      >
                        Ganti
                      </button>
                    </div>
                  ) : tables === null ? (
                    <p className="text-xs text-[var(--text3)]">Memuat meja...</p>
                  ) : (
                    <select
                      value=""
                      onChange={(e) => {
                        const t = tables.find((x) => x.id === e.target.value);
                        if (t) cart.setTableInfo(t.id, t.table_number);
                      }}
                      className="w-full rounded-lg border border-[var(--border-default)] bg-[var(--bg)] px-2 py-1.5 text-sm"
                    >
                      <option value="">Pilih meja tersedia...</option>
                      {tables.map((t) => (
                        <option key={t.id} value={t.id}>
                          {`Meja ${t.table_number} · ${tablePlace(t)}${t.section ? ` · ${t.section}` : ''}${Array.isArray(t.merged_with) && t.merged_with.length > 0 ? ' · GABUNGAN' : ''}`}
                        </option>
                      ))}
                    </select>
                  )}
                  {cart.tableId && (
                    <div className="flex items-center gap-2 text-sm">
                      <span>Jumlah Tamu</span>
                      <button
                        type="button"
                        onClick={() => cart.setGuestCount(Math.max(0, cart.guestCount - 1))}
                        className="rounded border px-2"
                      >
                        −
                      </button>
                      <input
                        value={cart.guestCount}
                        inputMode="numeric"
                        onChange={(e) =>
                          cart.setGuestCount(Math.min(99, Math.max(0, Number.parseInt(e.target.value, 10) || 0)))
                        }
                        className="w-12 rounded border border-[var(--border-default)] bg-[var(--bg)] text-center"
                      />
                      <button
                        type="button"
                        onClick={() => cart.setGuestCount(Math.min(99, cart.guestCount + 1))}
                        className="rounded border px-2"
                      >
                        +
                      </button>
                      <span>orang</span>
                    </div>
                  )}
                </div>
              )}
            </Section>
          )}
          <Section title="Pelanggan">
            {cart.customerId ? (
              <div className="flex items-center justify-between text-sm">
                <span className="font-semibold">{cart.customerName}</span>
                <button
                  type="button"
                  disabled={saleWritten}
                  onClick={() => cart.setCustomer(null, '')}
                  className="text-xs text-[var(--danger)]"
                >
                  Hapus
                </button>
              </div>
            ) : (
              <CustomerPicker customers={customers} onPick={(c) => cart.setCustomer(c.id, c.name || c.phone || '')} />
            )}
          </Section>
          <Section title="Catatan">
            <input
              value={cart.notes}
              disabled={saleWritten}
              onChange={(e) => cart.setNotes(e.target.value)}
              placeholder="Opsional"
              className="w-full rounded-lg border border-[var(--border-default)] bg-[var(--bg)] px-2 py-1.5 text-sm"
            />
          </Section>
          {cart.customerId && loyalty?.enabled && loyalty.balance > 0 && (
            <Section title="Poin Loyalty">
              <p className="text-sm">Saldo: {loyalty.balance} poin</p>
              {totals.pointsUsed > 0 ? (
                <div className="flex items-center justify-between text-sm">
                  <span>Tukar {totals.pointsUsed} poin</span>
                  <span>-{formatCurrency(totals.pointsDiscount)}</span>
                  <button
                    type="button"
                    disabled={saleWritten}
                    onClick={() => setPointsChosen(0)}
                    className="text-xs text-[var(--danger)]"
                  >
                    Batal
                  </button>
                </div>
              ) : (
                <div className="flex flex-wrap items-center gap-1">
                  {choices.map((c) => (
                    <button
                      key={c.label}
                      type="button"
                      onClick={() => setPointsChosen(c.points)}
                      className="rounded-lg border border-[var(--border-default)] px-2 py-1 text-xs"
                    >
                      {c.label}
                    </button>
                  ))}
                  <input
                    type="number"
                    min={1}
                    max={cap}
                    value={pointsField}
                    onChange={(e) => setPointsField(e.target.value)}
                    className="w-20 rounded border border-[var(--border-default)] bg-[var(--bg)] px-1 text-sm"
                  />
                  <button
                    type="button"
                    onClick={() => {
                      const value = Number.parseInt(pointsField, 10);
                      if (!Number.isFinite(value) || value <= 0) toast.error('Masukkan jumlah poin');
                      else setPointsChosen(Math.min(value, cap));
                    }}
                    className="rounded-lg bg-[var(--accent)] px-2 py-1 text-xs text-white"
                  >
                    Tukar
                  </button>
                </div>
              )}
              {loyalty.maxRedeemPercent < 100 && (
                <p className="text-xs text-[var(--text3)]">
                  Maks. {loyalty.maxRedeemPercent}% dari total bisa dibayar poin
                </p>
              )}
            </Section>
          )}
          <PromoPanel
            subtotal={subtotal}
            customerId={cart.customerId}
            items={cart.items}
            disabled={saleWritten}
            onDiscountChange={(total, list) => {
              setPromoDiscount(total);
              setPromos(list);
            }}
          />
          <Section title="Metode Pembayaran">
            <button
              type="button"
              onClick={openSplit}
              className="w-full rounded-xl border border-dashed border-[var(--accent)] px-3 py-2 text-left text-sm"
            >
              <span className="font-semibold">Split Bill</span>{' '}
              <span className="text-xs text-[var(--text3)]">Bagi tagihan ke beberapa orang/metode</span>
            </button>
            {COMP_ROLES.includes(String(auth.user?.role_name ?? '')) && (
              <button
                type="button"
                onClick={openComp}
                className="w-full rounded-xl border border-dashed border-pink-400 px-3 py-2 text-left text-sm"
              >
                <span className="font-semibold">Tandai Gratis (Complimentary)</span>{' '}
                <span className="text-xs text-[var(--text3)]">
                  Entertainment, keluarga owner, sample — tidak kena PPN/PPh
                </span>
              </button>
            )}
            <div className="grid grid-cols-2 gap-2">
              {methodButton('cash', 'Tunai', Wallet)}
              {methodButton('qris_toko', 'QRIS Toko', QrCode, !qrisImage)}
              {cards.map((m) => methodButton(m.id, m.name, CreditCard))}
              {creditOffered && methodButton('credit', 'Kredit/Termin', CreditCard)}
            </div>
            {digital.length > 0 && (
              <div className={connected ? '' : 'opacity-50'}>
                <button
                  type="button"
                  onClick={() => setDigitalOpen((o) => !o)}
                  className="flex w-full items-center justify-between py-1 text-sm font-semibold"
                >
                  <span className="flex items-center gap-1">
                    <Wifi size={14} /> Pembayaran Digital {!connected && '(Offline)'}
                  </span>
                  <span className="flex items-center gap-1 text-xs text-[var(--text3)]">
                    {digital.length} metode <ChevronDown size={14} />
                  </span>
                </button>
                {digitalOpen && (
                  <div className="grid grid-cols-2 gap-2">
                    {digital.map((m) => (
                      <button
                        key={m.id}
                        type="button"
                        onClick={() => (connected ? setMethod(m.id) : toast.error('Butuh koneksi internet'))}
                        className={`rounded-xl border px-3 py-2 text-left text-sm ${method === m.id ? 'border-[var(--accent)] font-semibold' : 'border-[var(--border-default)]'}`}
                      >
                        {m.name}
                      </button>
                    ))}
                  </div>
                )}
              </div>
            )}
          </Section>
        </div>
        <div className="space-y-3">
          <Section title="Ringkasan">
            <div className="space-y-1 text-sm">
              {cart.items.map((l) => (
                <div key={l.variantId} className="flex justify-between">
                  <span>
                    {l.name} x {l.qty}
                  </span>
                  <span>{formatCurrency(Math.round(l.price * l.qty))}</span>
                </div>
              ))}
              <div className="flex justify-between border-t border-[var(--border)] pt-1">
                <span>Subtotal</span>
                <span>{formatCurrency(totals.subtotal)}</span>
              </div>
              {totals.tax > 0 && (
                <div className="flex justify-between">
                  <span>
                    {totals.taxLabel} {Math.round(totals.rate * 1000) / 10}%{totals.inclusive ? ' (termasuk)' : ''}
                  </span>
                  <span>{formatCurrency(totals.tax)}</span>
                </div>
              )}
              {totals.promoDiscount > 0 && (
                <div className="flex justify-between text-[var(--success)]">
                  <span>Diskon Promo</span>
                  <span>-{formatCurrency(totals.promoDiscount)}</span>
                </div>
              )}
              {totals.pointsDiscount > 0 && (
                <div className="flex justify-between text-[var(--success)]">
                  <span>Diskon Poin ({totals.pointsUsed} poin)</span>
                  <span>-{formatCurrency(totals.pointsDiscount)}</span>
                </div>
              )}
              <div className="flex justify-between border-t border-[var(--border)] pt-1 text-base font-bold">
                <span>Total Bayar</span>
                <span>{formatCurrency(totals.toPay)}</span>
              </div>
            </div>
          </Section>
          <Section title={method === 'cash' ? 'Tunai' : 'Pembayaran'}>{panel}</Section>
        </div>
      </div>
      {splitOpen && (
        <SplitBillDialog
          total={totals.toPay}
          subtotal={totals.subtotal}
          items={cart.items}
          qrisImage={qrisImage}
          connected={connected}
          digitalMethods={digital}
          resume={splitResume}
          ops={ops}
          onClose={closeSplit}
        />
      )}
      {compOpen && (
        <CompDialog
          variant="checkout"
          toPay={totals.toPay}
          onCancel={() => setCompOpen(false)}
          onConfirm={confirmComp}
        />
      )}
    </div>
  );
}

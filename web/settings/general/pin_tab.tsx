// The owner PIN that the approval gate and the PIN checks of the cashier verify: set, change
// and remove. The digits live only in this tab's state and go out in request bodies.
import { useEffect, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { Eye, EyeOff } from 'lucide-react';
import { errorText } from '../../cloud/api_errors';
import { PIN_LENGTH, PinDigits, type PinDigitsHandle } from '../../ui/approval/pin_digits';
import { TabCard } from './controls';
import { changeOwnerPin, ownerPinIsSet, removeOwnerPin, setOwnerPin } from './settings_api';

type View = 'start' | 'set' | 'confirm' | 'change' | 'remove';

const empty = () => Array.from({ length: PIN_LENGTH }, () => '');
const complete = (digits: string[]) => digits.every((d) => d !== '');
const FOCUS_DELAY_MS = 120;

function PinRow({
  title,
  digits,
  onChange,
  masked,
  busy,
  focusKey,
}: {
  title: string;
  digits: string[];
  onChange: (d: string[]) => void;
  masked: boolean;
  busy: boolean;
  /** When set, the first field takes the focus shortly after this value changes. */
  focusKey?: string;
}) {
  const ref = useRef<PinDigitsHandle>(null);
  useEffect(() => {
    if (focusKey === undefined) return;
    const t = setTimeout(() => ref.current?.focusFirst(), FOCUS_DELAY_MS);
    return () => clearTimeout(t);
  }, [focusKey]);
  return (
    <div className="space-y-2">
      <p className="text-center text-sm font-medium text-[var(--text)]">{title}</p>
      <PinDigits
        ref={ref}
        label={title}
        digits={digits}
        disabled={busy}
        masked={masked}
        onChange={onChange}
        onComplete={() => undefined}
      />
    </div>
  );
}

export function PinTab() {
  const [hasPin, setHasPin] = useState<boolean | null>(null);
  const [view, setView] = useState<View>('start');
  const [first, setFirst] = useState(empty);
  const [second, setSecond] = useState(empty);
  const [third, setThird] = useState(empty);
  const [shown, setShown] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');

  useEffect(() => {
    let live = true;
    ownerPinIsSet().then(
      (has) => live && setHasPin(has),
      () => live && setHasPin(false),
    );
    return () => {
      live = false;
    };
  }, []);

  const clearAll = () => {
    setFirst(empty());
    setSecond(empty());
    setThird(empty());
    setError('');
  };
  const open = (next: View) => {
    clearAll();
    setView(next);
  };
  const cancel = () => open('start');

  const run = async (request: () => Promise<void>, done: string, nowSet: boolean) => {
    setBusy(true);
    setError('');
    try {
      await request();
      toast.success(done);
      setHasPin(nowSet);
      open('start');
    } catch (e) {
      setError(errorText(e, 'Gagal'));
    } finally {
      setBusy(false);
    }
  };

  const nextFromNew = () => {
    if (!complete(first)) return setError('PIN harus 6 digit');
    setError('');
    setView('confirm');
  };
  const saveNew = () => {
    if (!complete(second)) return setError('PIN harus 6 digit');
    if (second.join('') !== first.join('')) {
      clearAll();
      setView('set');
      setError('PIN tidak cocok');
      return;
    }
    void run(() => setOwnerPin(first.join('')), 'PIN berhasil diatur!', true);
  };
  const saveChange = () => {
    if (!complete(first)) return setError('PIN lama harus 6 digit');
    if (!complete(second)) return setError('PIN baru harus 6 digit');
    if (third.join('') !== second.join('')) {
      setThird(empty());
      return setError('PIN baru tidak cocok');
    }
    void run(() => changeOwnerPin(first.join(''), second.join('')), 'PIN berhasil diubah!', true);
  };
  const remove = () => {
    if (!complete(first)) return setError('Masukkan PIN 6 digit');
    void run(() => removeOwnerPin(first.join('')), 'PIN berhasil dihapus', false);
  };

  const row = (title: string, digits: string[], onChange: (d: string[]) => void, focusKey?: string) => (
    <PinRow title={title} digits={digits} onChange={onChange} masked={!shown} busy={busy} focusKey={focusKey} />
  );
  const button = (label: string, onClick: () => void, tone: 'primary' | 'danger' | 'plain' = 'primary') => (
    <button
      type="button"
      onClick={onClick}
      disabled={busy && tone !== 'plain'}
      className={
        tone === 'plain'
          ? 'rounded-lg border border-[var(--border-default)] px-4 py-2 text-sm'
          : `rounded-lg px-4 py-2 text-sm font-semibold text-white disabled:opacity-50 ${
              tone === 'danger' ? 'bg-red-600' : 'bg-[var(--accent)]'
            }`
      }
    >
      {busy && tone !== 'plain' ? '...' : label}
    </button>
  );

  const badge =
    hasPin === null ? null : (
      <span
        data-pin-state={hasPin ? 'set' : 'unset'}
        className={`rounded-full px-2 py-0.5 text-xs font-semibold ${
          hasPin ? 'bg-green-100 text-green-700' : 'bg-amber-100 text-amber-700'
        }`}
      >
        {hasPin ? 'Aktif' : 'Belum diatur'}
      </span>
    );

  let body;
  if (hasPin === null) {
    body = <p className="text-sm text-[var(--text2)]">Memuat...</p>;
  } else if (view === 'start') {
    body = hasPin ? (
      <div className="space-y-3">
        <p className="font-semibold text-[var(--text)]">PIN sudah aktif</p>
        <p className="text-sm text-[var(--text2)]">PIN digunakan untuk Resep (BOM), Manajemen, dan Pengaturan</p>
        <div className="flex gap-2">
          {button('Ubah PIN', () => open('change'))}
          {button('Hapus PIN', () => open('remove'), 'danger')}
        </div>
      </div>
    ) : (
      <div className="space-y-3">
        <p className="font-semibold text-[var(--text)]">Belum ada PIN</p>
        <p className="text-sm text-[var(--text2)]">Atur PIN untuk melindungi akses ke halaman sensitif</p>
        {button('Atur PIN Baru', () => open('set'))}
      </div>
    );
  } else {
    let rows;
    let action;
    if (view === 'set') {
      rows = row('Masukkan PIN baru (6 digit)', first, setFirst, 'set');
      action = button('Lanjut', nextFromNew);
    } else if (view === 'confirm') {
      rows = row('Konfirmasi PIN baru', second, setSecond, 'confirm');
      action = button('Simpan PIN', saveNew);
    } else if (view === 'change') {
      rows = (
        <>
          {row('Masukkan PIN lama', first, setFirst, 'change')}
          {row('Masukkan PIN baru', second, setSecond)}
          {row('Konfirmasi PIN baru', third, setThird)}
        </>
      );
      action = button('Simpan', saveChange);
    } else {
      rows = (
        <>
          <p className="text-center font-semibold text-[var(--text)]">Hapus PIN?</p>
          {row('Masukkan PIN saat ini untuk konfirmasi', first, setFirst, 'remove')}
        </>
      );
      action = button('Hapus PIN', remove, 'danger');
    }
    body = (
      <div className="space-y-4">
        {rows}
        <div className="flex justify-center">
          <button
            type="button"
            onClick={() => setShown((v) => !v)}
            className="inline-flex items-center gap-1 text-xs text-[var(--text2)]"
          >
            {shown ? <EyeOff size={14} /> : <Eye size={14} />}
            {shown ? 'Sembunyikan' : 'Tampilkan'}
          </button>
        </div>
        {error ? (
          <p role="alert" className="text-center text-sm text-red-600">
            {error}
          </p>
        ) : null}
        <div className="flex justify-center gap-2">
          {button('Batal', cancel, 'plain')}
          {action}
        </div>
      </div>
    );
  }

  return (
    <TabCard
      title="PIN Keamanan"
      subtitle={
        <span className="flex items-center justify-between gap-2">
          <span>PIN 6 digit untuk melindungi data sensitif (Resep, Manajemen, Pengaturan)</span>
          {badge}
        </span>
      }
    >
      {body}
    </TabCard>
  );
}

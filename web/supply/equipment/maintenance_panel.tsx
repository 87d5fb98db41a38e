// The chosen item's maintenance panel: its head, its logs, adding one and confirming one.
import { useCallback, useEffect, useState } from 'react';
import { CheckCircle2, Plus } from 'lucide-react';
import { EQUIPMENT_CONDITION_LABELS, MAINTENANCE_TYPE_LABELS } from '../../shared/excel';
import { HelpPopover } from '../../ui/help_popover';
import { primaryButton, rupiah } from '../supply_kit';
import { ConfirmLogDialog, LogFormDialog } from './equipment_dialogs';
import { listLogs } from './equipment_api';
import {
  conditionOf,
  CONDITION_LOOKS,
  type EquipmentItem,
  identityLine,
  isDue,
  type MaintenanceLog,
  showDate,
  TYPE_LOOKS,
  typeOf,
} from './equipment_rules';

export function ConditionBadge({ condition }: { condition: string }) {
  const c = conditionOf(condition);
  return (
    <span className={`rounded-full px-2 py-0.5 text-xs font-semibold ${CONDITION_LOOKS[c]}`}>
      {EQUIPMENT_CONDITION_LABELS[c]}
    </span>
  );
}

function LogEntry({ log, onConfirm }: { log: MaintenanceLog; onConfirm(): void }) {
  const type = typeOf(log.maintenance_type);
  return (
    <li data-testid={`log-${log.id}`} className="rounded-lg border border-[var(--border)] p-3 text-sm">
      <div className="flex items-center gap-2">
        <span className={`rounded-full px-2 py-0.5 text-xs font-semibold ${TYPE_LOOKS[type]}`}>
          {MAINTENANCE_TYPE_LABELS[type]}
        </span>
        <span className="text-[var(--text2)]">{showDate(log.performed_at)}</span>
        <span className="ml-auto">
          {log.supervisor_confirmed ? (
            <span className="inline-flex items-center gap-1 text-xs font-semibold text-green-700">
              <CheckCircle2 size={14} /> Dikonfirmasi
            </span>
          ) : (
            <button
              type="button"
              onClick={onConfirm}
              className="rounded-md bg-amber-100 px-2 py-1 text-xs font-semibold text-amber-800"
            >
              Konfirmasi
            </button>
          )}
        </span>
      </div>
      <p className="mt-1 font-medium">{log.description}</p>
      <p className="text-[var(--text2)]">
        {log.performed_by}
        {log.performer_phone && ` · ${log.performer_phone}`}
      </p>
      <p className="text-[var(--text2)]">
        {Number(log.cost ?? 0) > 0 && <span>{rupiah(log.cost)}</span>}
        {log.next_due && <span> Berikutnya: {showDate(log.next_due)}</span>}
      </p>
      {log.notes && <p className="text-[var(--text3)]">{log.notes}</p>}
      {log.supervisor_confirmed && (
        <p className="mt-1 text-xs text-[var(--text3)]">
          Dikonfirmasi oleh {log.supervisor_name} pada {showDate(log.supervisor_confirmed_at)}
        </p>
      )}
    </li>
  );
}

export function MaintenancePanel({
  item,
  notify,
  onLogged,
}: {
  item: EquipmentItem;
  notify(text: string): void;
  onLogged(): void;
}) {
  const [logs, setLogs] = useState<MaintenanceLog[]>([]);
  const [adding, setAdding] = useState(false);
  const [confirming, setConfirming] = useState<MaintenanceLog | null>(null);

  const load = useCallback(async () => setLogs(await listLogs(item.id)), [item.id]);
  useEffect(() => {
    let live = true;
    setLogs([]);
    void listLogs(item.id).then((list) => live && setLogs(list));
    return () => {
      live = false;
    };
  }, [item.id]);

  const waiting = logs.filter((l) => !l.supervisor_confirmed).length;
  const facts: { text: string; red?: boolean; help?: boolean }[] = [];
  if (item.purchase_cost) facts.push({ text: `Harga: ${rupiah(item.purchase_cost)}`, help: true });
  if (item.purchase_date) facts.push({ text: `Beli: ${showDate(item.purchase_date)}` });
  if (item.warranty_until)
    facts.push({ text: `Garansi: ${showDate(item.warranty_until)}`, red: isDue(item.warranty_until) });
  if (item.location) facts.push({ text: `Lokasi: ${item.location}` });

  return (
    <section
      data-testid="maintenance-panel"
      className="rounded-xl border border-[var(--border)] bg-[var(--surface)] p-4"
    >
      <div className="flex items-start justify-between gap-2">
        <h3 className="font-semibold">{identityLine(item)}</h3>
        <ConditionBadge condition={item.condition} />
      </div>
      <div className="mt-2 flex flex-wrap gap-x-4 gap-y-1 text-xs text-[var(--text2)]">
        {facts.map((f) => (
          <span key={f.text} className={`inline-flex items-center gap-1 ${f.red ? 'text-red-600' : ''}`}>
            {f.text}
            {f.help && (
              <HelpPopover title="Harga Beli">
                Harga beli dipakai sebagai dasar penyusutan: dibagi umur ekonomis setelah dikurangi nilai sisa.
              </HelpPopover>
            )}
          </span>
        ))}
      </div>
      <div className="mt-4 flex items-center gap-3">
        <button type="button" className={primaryButton} onClick={() => setAdding(true)}>
          <Plus size={16} /> Tambah Log
        </button>
        {waiting > 0 && <span className="text-xs text-amber-700">{waiting} menunggu konfirmasi</span>}
      </div>
      {logs.length === 0 ? (
        <p className="py-8 text-center text-sm text-[var(--text2)]">Belum ada riwayat perawatan</p>
      ) : (
        <ul className="mt-4 space-y-2">
          {logs.map((log) => (
            <LogEntry key={log.id} log={log} onConfirm={() => setConfirming(log)} />
          ))}
        </ul>
      )}
      {adding && (
        <LogFormDialog
          item={item}
          onClose={() => setAdding(false)}
          onDone={(text) => {
            notify(text);
            if (text.startsWith('Error')) return;
            setAdding(false);
            void load();
            onLogged();
          }}
        />
      )}
      {confirming && (
        <ConfirmLogDialog
          item={item}
          log={confirming}
          onClose={() => setConfirming(null)}
          onDone={(text) => {
            notify(text);
            if (text.startsWith('Error')) return;
            setConfirming(null);
            void load();
          }}
        />
      )}
    </section>
  );
}

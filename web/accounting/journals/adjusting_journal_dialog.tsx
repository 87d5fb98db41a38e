// "Jurnal Penyesuaian": a periodic adjustment from the server's templates, or the correction of
// a posted journal (reversed, with the right lines as a new entry).
import { useEffect, useState } from 'react';
import { api } from '../../cloud/api';
import { ModalFrame } from '../../ui/modal_frame';
import { DialogTitleBar, useAccounts } from '../form_kit';
import { JournalCorrection } from './journal_correction';
import { type AdjustmentTemplate, PeriodicAdjustment } from './periodic_adjustment';

type Tab = 'periodic' | 'correction';

export function AdjustingJournalDialog({ onClose, onSaved }: { onClose: () => void; onSaved: () => void }) {
  const [tab, setTab] = useState<Tab>('periodic');
  const [templates, setTemplates] = useState<AdjustmentTemplate[]>([]);
  const accounts = useAccounts();

  useEffect(() => {
    let live = true;
    api
      .get<{ data?: AdjustmentTemplate[] }>('/accounting/adjustment-templates')
      .then((r) => live && setTemplates(Array.isArray(r.data?.data) ? r.data.data : []))
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, []);

  const done = () => {
    onSaved();
    onClose();
  };
  const tabButton = (id: Tab, label: string) => (
    <button
      type="button"
      role="tab"
      aria-selected={tab === id}
      onClick={() => setTab(id)}
      className={`rounded-lg px-3 py-1.5 text-sm font-medium ${tab === id ? 'bg-[var(--accent)] text-white' : 'text-[var(--text2)]'}`}
    >
      {label}
    </button>
  );

  return (
    <ModalFrame labelledBy="adjusting-title" backdropTestId="adjusting-backdrop" onDismiss={onClose} size="xl">
      <DialogTitleBar id="adjusting-title" title="Jurnal Penyesuaian" onClose={onClose} />
      <div role="tablist" className="flex gap-2 border-b border-[var(--border)] px-6 py-2">
        {tabButton('periodic', 'Penyesuaian Periodik')}
        {tabButton('correction', 'Koreksi Jurnal')}
      </div>
      <div className="max-h-[70vh] overflow-y-auto p-6">
        {tab === 'periodic' ? (
          <PeriodicAdjustment templates={templates} accounts={accounts} onDone={done} />
        ) : (
          <JournalCorrection accounts={accounts} onDone={done} />
        )}
      </div>
    </ModalFrame>
  );
}

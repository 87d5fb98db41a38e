// The screen "outlets": the organisation's outlets as cards, their form and deactivation. Every
// load hands the active outlets to the session, so the switcher and the outlet-scoped pages
// follow at once.
import { useCallback, useEffect, useState } from 'react';
import toast from 'react-hot-toast';
import { Plus, Store, Trash2 } from 'lucide-react';
import { useAuthStore } from '../../cloud/auth_store';
import { errorText } from '../../cloud/api_errors';
import { requireApproval } from '../../ui/approval/require_approval';
import { openConfirmModal } from '../../ui/confirm_modal';
import { PageHeader } from '../../ui/page_header';
import { deactivateOutlet, isActive, listManagedOutlets, type ManagedOutlet, zoneLabel } from './outlets_api';
import { OutletForm } from './outlet_form';

export function OutletsPage() {
  const selectedId = useAuthStore((s) => s.outletId);
  const fuelStation = useAuthStore((s) => s.user?.industry_type === 'spbu');
  const [outlets, setOutlets] = useState<ManagedOutlet[]>([]);
  const [loading, setLoading] = useState(true);
  const [editing, setEditing] = useState<ManagedOutlet | null | undefined>(undefined);

  const load = useCallback(async () => {
    try {
      const list = await listManagedOutlets();
      setOutlets(list);
      useAuthStore.getState().setOutlets(list.filter(isActive));
    } catch {
      // A failed load leaves the list as it was.
    } finally {
      setLoading(false);
    }
  }, []);

  useEffect(() => {
    void load();
  }, [load]);

  const activeCount = outlets.filter(isActive).length;

  const deactivate = async (o: ManagedOutlet) => {
    const confirmed = await openConfirmModal({
      title: `Nonaktifkan outlet "${o.name}"?`,
      message: 'Outlet tidak akan muncul di daftar aktif lagi. Data transaksi tetap tersimpan.',
      confirmText: 'Ya, nonaktifkan',
      tone: 'danger',
    });
    if (!confirmed) return;
    if (!(await requireApproval({ surface: 'outlets.delete', action: 'menonaktifkan outlet' }))) return;
    try {
      await deactivateOutlet(o.id);
      toast.success(`${o.name} dinonaktifkan`);
      await load();
    } catch (e) {
      toast.error(errorText(e, 'Gagal menghapus outlet'));
    }
  };

  return (
    <div className="flex min-h-full flex-col" data-screen="outlets">
      <PageHeader
        icon={<Store size={20} />}
        title="Manajemen Outlet"
        subtitle={`${activeCount} aktif dari ${outlets.length} outlet`}
        actions={
          <button
            type="button"
            data-tour="outlets-add"
            onClick={() => setEditing(null)}
            className="inline-flex items-center gap-1 rounded-lg bg-[var(--accent)] px-3 py-2 text-sm font-semibold text-white"
          >
            <Plus size={16} />
            Tambah Outlet
          </button>
        }
      />
      <div className="p-6">
        {loading ? (
          <div className="grid grid-cols-1 gap-4 md:grid-cols-2 xl:grid-cols-3">
            {Array.from({ length: 3 }, (_, i) => (
              <div
                key={i}
                data-testid="outlet-placeholder"
                className="h-36 animate-pulse rounded-xl bg-[var(--surface2)]"
              />
            ))}
          </div>
        ) : outlets.length === 0 ? (
          <p className="py-16 text-center text-sm text-[var(--text2)]">Belum ada outlet</p>
        ) : (
          <div className="grid grid-cols-1 gap-4 md:grid-cols-2 xl:grid-cols-3">
            {outlets.map((o) => (
              <OutletCard
                key={o.id}
                outlet={o}
                selected={o.id === selectedId}
                canDeactivate={isActive(o) && activeCount > 1}
                onOpen={() => setEditing(o)}
                onDeactivate={() => void deactivate(o)}
              />
            ))}
          </div>
        )}
      </div>
      {editing !== undefined && (
        <OutletForm
          outlet={editing}
          fuelStation={fuelStation}
          onClose={() => setEditing(undefined)}
          onSaved={() => {
            setEditing(undefined);
            void load();
          }}
        />
      )}
    </div>
  );
}

function OutletCard({
  outlet,
  selected,
  canDeactivate,
  onOpen,
  onDeactivate,
}: {
  outlet: ManagedOutlet;
  selected: boolean;
  canDeactivate: boolean;
  onOpen: () => void;
  onDeactivate: () => void;
}) {
  const active = isActive(outlet);
  const place = [outlet.city, outlet.province].filter(Boolean).join(', ');
  return (
    <div
      role="button"
      tabIndex={0}
      data-testid={`outlet-${outlet.id}`}
      onClick={onOpen}
      onKeyDown={(e) => {
        if (e.key === 'Enter' || e.key === ' ') {
          e.preventDefault();
          onOpen();
        }
      }}
      className={`relative cursor-pointer rounded-xl border bg-[var(--surface)] p-4 text-left transition hover:shadow-md ${
        selected ? 'border-[var(--accent)]' : 'border-[var(--border)]'
      } ${active ? '' : 'opacity-70'}`}
    >
      <div className="flex items-start gap-2 pr-8">
        <p className="font-semibold">{outlet.name}</p>
        {selected && (
          <span className="rounded-full bg-[var(--accent)] px-2 py-0.5 text-xs font-medium text-white">Aktif</span>
        )}
        {!active && (
          <span className="rounded-full bg-[var(--surface2)] px-2 py-0.5 text-xs font-medium text-[var(--text2)]">
            Nonaktif
          </span>
        )}
      </div>
      <div className="mt-2 space-y-0.5 text-sm text-[var(--text2)]">
        <p>Kode: {outlet.code}</p>
        {place && <p>{place}</p>}
        {outlet.phone && <p>{outlet.phone}</p>}
        <p className="text-xs text-[var(--text3)]">{zoneLabel(outlet.timezone)}</p>
      </div>
      {canDeactivate && (
        <button
          type="button"
          aria-label="Nonaktifkan"
          title="Nonaktifkan"
          onClick={(e) => {
            e.stopPropagation();
            onDeactivate();
          }}
          onKeyDown={(e) => e.stopPropagation()}
          className="absolute right-2 top-2 rounded-lg p-1.5 text-[var(--text2)] hover:bg-[var(--surface2)] hover:text-[var(--danger)]"
        >
          <Trash2 size={16} />
        </button>
      )}
    </div>
  );
}

import type { Outlet } from '../../cloud/entities';
import { filterSelect } from '../controls';

/** The outlet choice of the opname views; "" reads every outlet the user may see. */
export function OutletFilter({
  outlets,
  value,
  onChange,
}: {
  outlets: readonly Outlet[];
  value: string;
  onChange: (outletId: string) => void;
}) {
  return (
    <select
      aria-label="Outlet"
      value={value}
      onChange={(e) => onChange(e.target.value)}
      className={`${filterSelect} w-56`}
    >
      <option value="">Semua outlet</option>
      {outlets.map((o) => (
        <option key={o.id} value={o.id}>
          {o.name ?? o.id}
        </option>
      ))}
    </select>
  );
}

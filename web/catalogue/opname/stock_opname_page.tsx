// The screen "stockOpname": the session list, one session's detail and the shrinkage trend.
// Everything lives on the cloud service; the outlets load once for every view's choices.
import { useCallback, useEffect, useState } from 'react';
import type { Outlet } from '../../cloud/entities';
import { listOutlets } from '../catalogue_api';
import { NewOpnameDialog } from './new_opname_dialog';
import { OpnameDetail } from './opname_detail';
import { OpnameList } from './opname_list';
import { ShrinkageTrend } from './shrinkage_trend';

type View = { kind: 'list' } | { kind: 'detail'; id: string } | { kind: 'trend' };

export function StockOpnamePage() {
  const [view, setView] = useState<View>({ kind: 'list' });
  const [outlets, setOutlets] = useState<Outlet[]>([]);
  const [creating, setCreating] = useState(false);

  useEffect(() => {
    listOutlets()
      .then(setOutlets)
      .catch(() => undefined);
  }, []);

  const toList = useCallback(() => setView({ kind: 'list' }), []);

  return (
    <>
      {view.kind === 'list' && (
        <OpnameList
          outlets={outlets}
          onOpen={(id) => setView({ kind: 'detail', id })}
          onNew={() => setCreating(true)}
          onTrend={() => setView({ kind: 'trend' })}
        />
      )}
      {view.kind === 'detail' && <OpnameDetail key={view.id} id={view.id} onBack={toList} />}
      {view.kind === 'trend' && <ShrinkageTrend outlets={outlets} onBack={toList} />}
      {creating && (
        <NewOpnameDialog
          outlets={outlets}
          onClose={() => setCreating(false)}
          onCreated={(id) => {
            setCreating(false);
            setView({ kind: 'detail', id });
          }}
        />
      )}
    </>
  );
}

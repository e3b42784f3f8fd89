import { useCurrentStatus } from '@/features/status/api/get-current-status';

function formatElapsed(totalSeconds: number): string {
  const hours = Math.floor(totalSeconds / 3600);
  const minutes = Math.floor((totalSeconds % 3600) / 60);
  const seconds = totalSeconds % 60;
  return [hours, minutes, seconds].map((n) => String(n).padStart(2, '0')).join(':');
}

// What is being recorded right now. Titles are shown as text, never as markup.
export function StatusPanel() {
  const { data: status, error } = useCurrentStatus();
  if (!status) {
    return <p className="text-slate-400">{error ?? 'Loading…'}</p>;
  }
  const state = status.is_paused ? 'Paused' : status.is_idle ? 'Idle' : 'Tracking';
  return (
    <section className="rounded-xl border border-slate-800 bg-slate-900 p-6" data-testid="status">
      <div className="flex items-center justify-between">
        <h2 className="text-2xl font-semibold" data-testid="status-app">
          {status.app_name}
        </h2>
        <span className="rounded-full bg-slate-800 px-3 py-1 text-sm" data-testid="status-state">
          {state}
        </span>
      </div>
      <p className="mt-2 truncate text-slate-300" data-testid="status-title">
        {status.window_title}
      </p>
      <dl className="mt-4 grid grid-cols-3 gap-4 text-sm">
        <div>
          <dt className="text-slate-500">Category</dt>
          <dd data-testid="status-category">{status.category}</dd>
        </div>
        <div>
          <dt className="text-slate-500">Site</dt>
          <dd>{status.site_domain ?? '-'}</dd>
        </div>
        <div>
          <dt className="text-slate-500">Elapsed</dt>
          <dd data-testid="status-elapsed">{formatElapsed(status.elapsed_seconds)}</dd>
        </div>
      </dl>
    </section>
  );
}

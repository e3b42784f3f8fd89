import { memo } from 'react';
import { FitText } from '@/components/ui/fit-text';
import { versionLabel } from '@/lib/version';
import type { PlatformInfo } from '@/types/ipc';

// Redrawn only when the platform information arrives, not with each status poll.
export const Footer = memo(function Footer({ platformInfo }: { platformInfo: PlatformInfo | undefined }) {
  const path = platformInfo?.db_path ?? 'Quorlane/quorlane.db';
  return (
    <footer
      className="flex shrink-0 items-center justify-between gap-4 border-t border-theme-border bg-theme-surface px-6 py-2 text-[11px] text-slate-500 dark:text-slate-400"
      data-testid="footer"
    >
      <div className="flex shrink-0 items-center gap-2">
        <span className="font-bold text-slate-700 dark:text-slate-200">Quorlane {versionLabel}</span>
        <span aria-hidden>•</span>
        <span>100% Local SQLite (WAL)</span>
        <span aria-hidden>•</span>
        <span className="text-emerald-600 dark:text-emerald-400">0% CPU Hooks</span>
      </div>
      <FitText text={path} className="min-w-0 font-mono leading-5" testId="footer-db-path" />
    </footer>
  );
});

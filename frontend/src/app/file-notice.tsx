// A short notice for each file the program saves for the page (a CSV, a picture, a backup): its
// name and a way to the Downloads folder, or why it could not be saved. Names are shown as text.
// It is a strip of the page's column above the footer, not a layer over the view.
import { CheckCircle2, FolderOpen, TriangleAlert, X } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useLanguage } from '@/lib/i18n/use-language';
import { invoke, onEvent } from '@/lib/ipc';

interface Notice {
  name: string;
  error: string | null;
}

const shownMs = 8000;

function readNotice(payload: unknown, failed: boolean): Notice | null {
  if (!payload || typeof payload !== 'object') return null;
  const { name, error } = payload as { name?: unknown; error?: unknown };
  if (typeof name !== 'string') return null;
  return { name, error: failed ? (typeof error === 'string' ? error : '') : null };
}

export function FileNotice() {
  const { t } = useLanguage();
  const [notice, setNotice] = useState<Notice | null>(null);
  const [openError, setOpenError] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);

  useEffect(() => {
    const show = (failed: boolean) => (payload: unknown) => {
      const next = readNotice(payload, failed);
      if (!next) return;
      setNotice(next);
      setOpenError(null);
      clearTimeout(timer.current);
      timer.current = setTimeout(() => setNotice(null), shownMs);
    };
    const stopSaved = onEvent('file-saved', show(false));
    const stopFailed = onEvent('file-save-failed', show(true));
    return () => {
      stopSaved();
      stopFailed();
      clearTimeout(timer.current);
    };
  }, []);

  if (!notice) return null;
  const failed = notice.error !== null;
  const openFolder = () => {
    invoke('open_download_folder').catch((error: unknown) => {
      console.error('Failed to open the Downloads folder:', error);
      setOpenError(error instanceof Error ? error.message : String(error));
    });
  };
  return (
    <div
      role={failed ? 'alert' : 'status'}
      aria-label={`${failed ? t('fileSaveFailed') : t('fileSavedNotice')}: ${notice.name}`}
      className={`flex shrink-0 items-start gap-3 border-t bg-theme-surface px-6 py-2.5 text-sm ${
        failed ? 'border-rose-500/40' : 'border-emerald-500/40'
      }`}
      data-testid="file-notice"
      data-failed={failed}
    >
      {failed ? (
        <TriangleAlert className="mt-0.5 h-4 w-4 shrink-0 text-rose-600 dark:text-rose-400" aria-hidden />
      ) : (
        <CheckCircle2 className="mt-0.5 h-4 w-4 shrink-0 text-emerald-600 dark:text-emerald-400" aria-hidden />
      )}
      <div className="flex min-w-0 flex-1 flex-wrap items-baseline gap-x-3">
        <div className="font-semibold">{failed ? t('fileSaveFailed') : t('fileSavedNotice')}</div>
        <div className="font-mono text-xs break-all text-slate-600 dark:text-slate-300" data-testid="file-notice-name">
          {notice.name}
        </div>
        {(notice.error || openError) && (
          <div className="w-full text-xs text-rose-700 dark:text-rose-300" data-testid="file-notice-error">
            {notice.error || openError}
          </div>
        )}
      </div>
      {!failed && (
        <button
          type="button"
          className="inline-flex shrink-0 items-center gap-1.5 rounded-lg border border-theme-border px-2.5 py-1 text-xs font-medium hover:bg-slate-500/10"
          onClick={openFolder}
          data-testid="file-notice-open"
        >
          <FolderOpen className="h-3.5 w-3.5" aria-hidden />
          {t('openDownloadsFolder')}
        </button>
      )}
      <button
        type="button"
        className="rounded p-0.5 text-slate-500 hover:bg-slate-500/10"
        aria-label={t('closeNotice')}
        title={t('closeNotice')}
        onClick={() => setNotice(null)}
        data-testid="file-notice-close"
      >
        <X className="h-4 w-4" aria-hidden />
      </button>
    </div>
  );
}

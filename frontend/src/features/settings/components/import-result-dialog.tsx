// The outcome of an import or restore over the whole window, until "OK".
import { CheckCircle2 } from 'lucide-react';
import { useLanguage } from '@/lib/i18n/use-language';
import type { ImportResult } from '@/types/ipc';

export function ImportResultDialog({ result, onClose }: { result: ImportResult; onClose: () => void }) {
  const { t } = useLanguage();
  const number = (n: number) => n.toLocaleString();
  const lines = [
    { label: 'Tổng số bản ghi trong file:', value: number(result.total_records), testId: 'import-total' },
    { label: 'Bản ghi nhập mới thành công:', value: number(result.imported_count), testId: 'import-imported' },
    { label: 'Bỏ qua bản ghi trùng lặp:', value: number(result.skipped_duplicates), testId: 'import-skipped' },
    { label: 'Tái tạo bộ nhớ đệm (cache):', value: `${number(result.days_recalculated)} ngày`, testId: 'import-days' },
  ];
  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-slate-950/50 p-4 backdrop-blur-sm"
      data-testid="import-dialog"
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby="import-dialog-title"
        className="w-full max-w-md rounded-2xl border border-theme-border bg-white p-6 shadow-xl dark:bg-slate-900"
      >
        <div className="mb-4 flex items-center gap-3">
          <CheckCircle2 className="h-7 w-7 shrink-0 text-emerald-500" aria-hidden />
          <h3 id="import-dialog-title" className="text-lg font-semibold text-slate-900 dark:text-slate-100">
            {t('importSuccess')}
          </h3>
        </div>
        <dl className="flex flex-col gap-2 text-sm">
          {lines.map((line) => (
            <div key={line.testId} className="flex justify-between gap-4 rounded-lg bg-slate-500/10 px-3 py-2">
              <dt className="text-slate-600 dark:text-slate-300">{line.label}</dt>
              <dd className="font-semibold text-slate-900 tabular-nums dark:text-slate-100" data-testid={line.testId}>
                {line.value}
              </dd>
            </div>
          ))}
        </dl>
        <button
          type="button"
          className="mt-5 w-full rounded-lg bg-theme-accent px-4 py-2 text-sm font-medium text-white hover:opacity-90 dark:text-slate-950"
          onClick={onClose}
          autoFocus
          data-testid="import-ok"
        >
          OK
        </button>
      </div>
    </div>
  );
}

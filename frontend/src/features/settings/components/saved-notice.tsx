import { CheckCircle2 } from 'lucide-react';
import { useLanguage } from '@/lib/i18n/use-language';

// The short confirmation after a setting was saved, fixed at the bottom right.
export function SavedNotice() {
  const { t } = useLanguage();
  return (
    <div
      role="status"
      className="fixed right-6 bottom-6 z-40 flex animate-bounce items-center gap-2 rounded-xl bg-emerald-600 px-4 py-3 text-sm font-medium text-white shadow-lg"
      data-testid="saved-notice"
    >
      <CheckCircle2 className="h-5 w-5" aria-hidden />
      {t('settingsSavedSuccess')}
    </div>
  );
}

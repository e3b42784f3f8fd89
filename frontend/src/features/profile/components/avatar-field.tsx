import { Trash2, Upload, User } from 'lucide-react';
import { useRef, useState } from 'react';
import { encodeAvatar } from '@/features/profile/avatar';
import { useLanguage } from '@/lib/i18n/use-language';

// Shown when a chosen file is not a picture; the view's own text in both languages.
const notAnImage = {
  en: 'That file is not a picture that can be opened. The avatar is unchanged.',
  vi: 'Không mở được tệp này dưới dạng hình ảnh. Ảnh đại diện vẫn giữ nguyên.',
};

// The avatar square with upload and remove. A chosen file is decoded, fitted and re-encoded
// before it reaches the form; a file that is not a picture changes nothing and says so.
export function AvatarField({ value, onChange }: { value: string; onChange: (dataUrl: string) => void }) {
  const { t, lang } = useLanguage();
  const input = useRef<HTMLInputElement>(null);
  const [failed, setFailed] = useState(false);

  const onFile = async (file: File | undefined) => {
    if (!file) return;
    const result = await encodeAvatar(file);
    if ('ok' in result) {
      setFailed(false);
      onChange(result.ok);
    } else if (result.err === 'not-an-image') {
      setFailed(true);
    }
  };

  return (
    <div className="flex flex-wrap items-center gap-5">
      <div className="flex h-24 w-24 shrink-0 items-center justify-center overflow-hidden rounded-2xl border border-theme-border bg-slate-500/10">
        {value ? (
          <img src={value} alt="User Avatar" className="h-full w-full object-cover" data-testid="avatar-image" />
        ) : (
          <User className="h-10 w-10 text-slate-400" aria-hidden data-testid="avatar-placeholder" />
        )}
      </div>
      <div className="min-w-0 flex-1 space-y-2">
        <div>
          <div className="text-sm font-semibold">{t('avatar')}</div>
          <div className="text-xs text-slate-500 dark:text-slate-400">{t('avatarUploadHint')}</div>
        </div>
        <div className="flex flex-wrap gap-2">
          <button
            type="button"
            onClick={() => input.current?.click()}
            className="inline-flex items-center gap-1.5 rounded-lg border border-theme-accent-border bg-theme-accent-subtle px-3 py-1.5 text-xs font-semibold text-theme-accent"
            data-testid="avatar-upload"
          >
            <Upload className="h-3.5 w-3.5" aria-hidden />
            {t('uploadAvatar')}
          </button>
          {value ? (
            <button
              type="button"
              onClick={() => {
                onChange('');
                setFailed(false);
                if (input.current) input.current.value = '';
              }}
              className="inline-flex items-center gap-1.5 rounded-lg border border-rose-500/30 bg-rose-500/10 px-3 py-1.5 text-xs font-semibold text-rose-600 dark:text-rose-400"
              data-testid="avatar-remove"
            >
              <Trash2 className="h-3.5 w-3.5" aria-hidden />
              {t('removeAvatar')}
            </button>
          ) : null}
        </div>
        {failed ? (
          <p role="alert" className="text-xs text-rose-600 dark:text-rose-400" data-testid="avatar-error">
            {notAnImage[lang]}
          </p>
        ) : null}
        <input
          ref={input}
          type="file"
          accept="image/*"
          className="hidden"
          onChange={(event) => void onFile(event.target.files?.[0])}
          data-testid="avatar-input"
        />
      </div>
    </div>
  );
}

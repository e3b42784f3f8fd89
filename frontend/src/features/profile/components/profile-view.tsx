import { ArrowRight, Briefcase, Building2, Check, Quote, Save, ShieldCheck, User, type LucideIcon } from 'lucide-react';
import { useEffect, useRef, useState, type FormEvent } from 'react';
import { emptyProfile, saveProfile } from '@/features/profile/api/profile';
import { AvatarField } from '@/features/profile/components/avatar-field';
import { DailyTarget } from '@/features/profile/components/daily-target';
import { useProfile } from '@/lib/api/get-profile';
import { useLanguage } from '@/lib/i18n/use-language';
import { reportFailure } from '@/lib/report-failure';
import type { UserProfileDto } from '@/types/ipc';

const noticeMs = 3000;
const field =
  'w-full rounded-xl border border-theme-border bg-theme-bg px-3 py-2 text-sm outline-none focus:border-theme-accent-border focus:ring-2 focus:ring-theme-accent-subtle';

function TextField(props: {
  icon: LucideIcon;
  label: string;
  value: string;
  placeholder: string;
  testId: string;
  onChange: (value: string) => void;
}) {
  const Icon = props.icon;
  return (
    <label className="block space-y-1.5">
      <span className="flex items-center gap-1.5 text-sm font-semibold">
        <Icon className="h-4 w-4 text-theme-accent" aria-hidden />
        {props.label}
      </span>
      <input
        type="text"
        className={field}
        value={props.value}
        placeholder={props.placeholder}
        onChange={(event) => props.onChange(event.target.value)}
        data-testid={props.testId}
      />
    </label>
  );
}

// The user's own profile: read once per visit, edited here, written back whole. Texts are sent
// exactly as typed.
export function ProfileView({ onNavigateOverview }: { onNavigateOverview?: () => void }) {
  const { t } = useLanguage();
  const { data: stored, loading } = useProfile({ failure: 'Failed to load user profile:' });
  const [form, setForm] = useState<UserProfileDto>(emptyProfile);
  const [shown, setShown] = useState<UserProfileDto>();
  const [saving, setSaving] = useState(false);
  const [saved, setSaved] = useState(false);
  const noticeTimer = useRef<ReturnType<typeof setTimeout>>(undefined);

  // The form starts from the stored profile once it has been read.
  if (stored && stored !== shown) {
    setShown(stored);
    setForm(stored);
  }

  useEffect(() => () => clearTimeout(noticeTimer.current), []);

  if (loading) {
    return (
      <p className="py-20 text-center text-slate-500 dark:text-slate-400" data-testid="profile-loading">
        {t('noData')}...
      </p>
    );
  }

  const set =
    <K extends keyof UserProfileDto>(key: K) =>
    (value: UserProfileDto[K]) =>
      setForm((f) => ({ ...f, [key]: value }));

  const onSubmit = async (event: FormEvent) => {
    event.preventDefault();
    setSaving(true);
    try {
      await saveProfile(form);
      setSaved(true);
      clearTimeout(noticeTimer.current);
      noticeTimer.current = setTimeout(() => setSaved(false), noticeMs);
    } catch (error) {
      reportFailure('Failed to save user profile:', error);
    } finally {
      setSaving(false);
    }
  };

  return (
    <form className="space-y-6" onSubmit={(event) => void onSubmit(event)} data-testid="profile">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div className="min-w-0">
          <h2 className="flex flex-wrap items-center gap-2 text-2xl font-bold">
            <User className="h-6 w-6 text-theme-accent" aria-hidden />
            {t('profileTitle')}
            <span className="rounded-full border border-theme-accent-border bg-theme-accent-subtle px-2.5 py-0.5 text-xs font-semibold text-theme-accent">
              Local Identity
            </span>
          </h2>
          <p className="mt-1 text-sm text-slate-500 dark:text-slate-400">{t('profileSubtitle')}</p>
        </div>
        {onNavigateOverview ? (
          <button
            type="button"
            onClick={onNavigateOverview}
            className="inline-flex shrink-0 items-center gap-2 rounded-xl border border-theme-border bg-theme-surface px-4 py-2 text-sm font-semibold hover:text-theme-accent"
            data-testid="view-overview"
          >
            {t('viewOverviewBtn')}
            <ArrowRight className="h-4 w-4" aria-hidden />
          </button>
        ) : null}
      </div>

      <section className="space-y-6 rounded-2xl border border-theme-border bg-theme-surface p-6 shadow-sm">
        <AvatarField value={form.avatar_base64} onChange={set('avatar_base64')} />
        <div className="grid gap-5 md:grid-cols-2">
          <TextField
            icon={User}
            label={t('fullName')}
            value={form.name}
            placeholder="vd: Nguyễn Minh Anh, Trần Quốc Bảo..."
            testId="profile-name"
            onChange={set('name')}
          />
          <TextField
            icon={Briefcase}
            label={t('professionalRole')}
            value={form.role}
            placeholder="vd: Senior Software Engineer, UI/UX Designer..."
            testId="profile-role"
            onChange={set('role')}
          />
          <TextField
            icon={Building2}
            label={t('company')}
            value={form.company}
            placeholder="vd: Studio A, Tech Corp, Freelancer..."
            testId="profile-company"
            onChange={set('company')}
          />
          <DailyTarget hours={form.daily_target_hours} onChange={set('daily_target_hours')} />
        </div>
        <label className="block space-y-1.5">
          <span className="flex items-center gap-1.5 text-sm font-semibold">
            <Quote className="h-4 w-4 text-theme-accent" aria-hidden />
            {t('bio')}
          </span>
          <textarea
            rows={2}
            className={`${field} resize-none`}
            value={form.bio}
            placeholder="vd: Deep focus creates masterpieces • Làm việc tập trung, nghỉ ngơi trọn vẹn..."
            onChange={(event) => set('bio')(event.target.value)}
            data-testid="profile-bio"
          />
        </label>
      </section>

      <div className="flex items-start gap-3 rounded-xl border border-emerald-500/30 bg-emerald-500/10 p-4 text-sm text-emerald-800 dark:text-emerald-300">
        <ShieldCheck className="mt-0.5 h-4 w-4 shrink-0" aria-hidden />
        {t('localStorageNotice')}
      </div>

      <div className="flex flex-wrap items-center justify-end gap-4">
        {saved ? (
          <span
            className="inline-flex items-center gap-1.5 text-sm font-semibold text-emerald-600 dark:text-emerald-400"
            data-testid="profile-saved"
          >
            <Check className="h-4 w-4" aria-hidden />
            {t('profileSaved')}
          </span>
        ) : null}
        <button
          type="submit"
          disabled={saving}
          className="inline-flex items-center gap-2 rounded-xl bg-theme-accent px-5 py-2 text-sm font-semibold text-white shadow-sm hover:opacity-90 disabled:cursor-wait disabled:opacity-60"
          data-testid="profile-save"
        >
          <Save className="h-4 w-4" aria-hidden />
          {saving ? t('saving') : t('saveProfile')}
        </button>
      </div>
    </form>
  );
}

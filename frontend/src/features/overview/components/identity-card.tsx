import { Sparkles } from 'lucide-react';
import { personaTexts, type Persona } from '@/features/overview/persona';
import { card, personaChip } from '@/features/overview/components/tints';
import { useLanguage } from '@/lib/i18n/use-language';
import type { UserProfileDto } from '@/types/ipc';

// Who the dossier is about: the avatar or the persona icon, the name, the persona chip, role and
// company, the bio and the persona's description.
export function IdentityCard({ profile, persona }: { profile: UserProfileDto | undefined; persona: Persona }) {
  const { lang } = useLanguage();
  const { title, description } = personaTexts(persona, lang);
  const name = profile?.name ?? '';
  const role = profile?.role ?? '';
  const company = profile?.company || 'Quorlane Member';
  const bio = profile?.bio ?? '';
  return (
    <section className={`${card} flex flex-col gap-5 sm:flex-row sm:items-center`} data-testid="identity-card">
      <div className="relative h-20 w-20 shrink-0">
        {profile?.avatar_base64 ? (
          <img
            src={profile.avatar_base64}
            alt={name || 'User'}
            className="h-20 w-20 rounded-2xl object-cover"
            data-testid="identity-avatar"
          />
        ) : (
          <div
            className="flex h-20 w-20 items-center justify-center rounded-2xl bg-theme-accent-subtle text-4xl"
            data-testid="identity-persona-icon"
          >
            {persona.icon}
          </div>
        )}
        <span className="absolute -right-1.5 -bottom-1.5 flex h-6 w-6 items-center justify-center rounded-full border-2 border-white bg-theme-accent text-white dark:border-slate-900">
          <Sparkles className="h-3 w-3" aria-hidden />
        </span>
      </div>
      <div className="min-w-0 flex-1 space-y-1.5">
        <div className="flex flex-wrap items-center gap-2">
          <h3 className="text-xl font-bold break-words" data-testid="identity-name">
            {name || 'Quorlane Explorer'}
          </h3>
          <span
            className={`inline-flex items-center gap-1 rounded-full border px-2.5 py-0.5 text-xs font-semibold ${personaChip[persona.badge]}`}
            data-testid="persona-chip"
          >
            <span aria-hidden>{persona.icon}</span>
            <span data-testid="persona-title">{title}</span>
          </span>
        </div>
        <p className="text-sm break-words text-slate-600 dark:text-slate-300" data-testid="identity-role">
          {role ? `${role} • ` : ''}
          {company}
        </p>
        {bio ? (
          <p className="text-sm text-slate-700 italic break-words dark:text-slate-200" data-testid="identity-bio">
            “{bio}”
          </p>
        ) : null}
        <p className="text-xs text-slate-500 dark:text-slate-400" data-testid="persona-description">
          {description}
        </p>
      </div>
    </section>
  );
}

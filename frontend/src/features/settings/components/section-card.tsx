// One card of the settings column: an icon, a title with its subtitle, an optional corner item.
import type { ReactNode } from 'react';

export interface SectionCardProps {
  icon: ReactNode;
  title: ReactNode;
  subtitle: ReactNode;
  corner?: ReactNode;
  testId: string;
  className?: string;
  children: ReactNode;
}

export function SectionCard({ icon, title, subtitle, corner, testId, className = '', children }: SectionCardProps) {
  return (
    <section
      className={`rounded-2xl border border-theme-border bg-theme-surface p-5 shadow-sm ${className}`}
      data-testid={testId}
    >
      <div className="mb-4 flex flex-wrap items-start justify-between gap-3">
        <div className="flex min-w-0 items-start gap-3">
          <div className="flex h-9 w-9 shrink-0 items-center justify-center rounded-xl bg-theme-accent-subtle text-theme-accent">
            {icon}
          </div>
          <div className="min-w-0">
            <h2 className="text-base font-semibold text-slate-900 dark:text-slate-100">{title}</h2>
            <p className="text-sm text-slate-500 dark:text-slate-400">{subtitle}</p>
          </div>
        </div>
        {corner}
      </div>
      {children}
    </section>
  );
}

// A row of the cards: a label with its description at the left, its control at the right.
export function SettingRow({
  label,
  description,
  control,
  testId,
}: {
  label: ReactNode;
  description: ReactNode;
  control: ReactNode;
  testId?: string;
}) {
  return (
    <div
      className="flex flex-wrap items-center justify-between gap-3 rounded-xl border border-theme-border px-4 py-3"
      data-testid={testId}
    >
      <div className="min-w-0 flex-1">
        <div className="flex items-center gap-1.5 text-sm font-medium text-slate-800 dark:text-slate-200">{label}</div>
        <div className="text-xs text-slate-500 dark:text-slate-400">{description}</div>
      </div>
      <div className="shrink-0">{control}</div>
    </div>
  );
}

// A choice that shows a dot while it is the current one.
export function ChoiceButton({
  selected,
  onClick,
  testId,
  children,
}: {
  selected: boolean;
  onClick: () => void;
  testId: string;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      onClick={onClick}
      aria-pressed={selected}
      data-testid={testId}
      data-selected={selected}
      className={`flex items-center justify-between gap-3 rounded-xl border px-4 py-3 text-left transition-colors ${
        selected ? 'border-theme-accent bg-theme-accent-subtle' : 'border-theme-border hover:bg-slate-500/10'
      }`}
    >
      <div className="min-w-0">{children}</div>
      {selected ? <span className="h-2 w-2 shrink-0 rounded-full bg-theme-accent" data-testid="selected-dot" /> : null}
    </button>
  );
}

export const buttonBase =
  'inline-flex items-center justify-center gap-1.5 rounded-lg px-3 py-2 text-sm font-medium transition-colors disabled:cursor-not-allowed disabled:opacity-60';
export const outlineButton = `${buttonBase} border border-theme-border bg-theme-surface text-slate-700 hover:bg-slate-500/10 dark:text-slate-200`;
export const accentButton = `${buttonBase} bg-theme-accent text-white hover:opacity-90 dark:text-slate-950`;
export const dangerButton = `${buttonBase} bg-rose-600 text-white hover:bg-rose-700`;

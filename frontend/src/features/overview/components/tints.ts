// Colour classes of the dossier, written out whole so the stylesheet generator sees each one.
import type { PersonaColour } from '@/features/overview/persona';
import type { SpectrumColour } from '@/features/overview/figures';

export const personaChip: Record<PersonaColour, string> = {
  blue: 'bg-blue-500/15 border-blue-500/30 text-blue-700 dark:text-blue-300',
  teal: 'bg-teal-500/15 border-teal-500/30 text-teal-700 dark:text-teal-300',
  indigo: 'bg-indigo-500/15 border-indigo-500/30 text-indigo-700 dark:text-indigo-300',
  cyan: 'bg-cyan-500/15 border-cyan-500/30 text-cyan-700 dark:text-cyan-300',
  amber: 'bg-amber-500/15 border-amber-500/30 text-amber-700 dark:text-amber-300',
  purple: 'bg-purple-500/15 border-purple-500/30 text-purple-700 dark:text-purple-300',
};

export const spectrumBar: Record<SpectrumColour, string> = {
  blue: 'bg-blue-500',
  purple: 'bg-purple-500',
  sky: 'bg-sky-500',
  emerald: 'bg-emerald-500',
  amber: 'bg-amber-500',
  teal: 'bg-teal-500',
};

const rankChip = {
  amber: 'bg-amber-500/15 text-amber-700 dark:text-amber-300',
  slate: 'bg-slate-500/15 text-slate-600 dark:text-slate-300',
  orange: 'bg-orange-500/15 text-orange-700 dark:text-orange-300',
  indigo: 'bg-indigo-500/15 text-indigo-700 dark:text-indigo-300',
  teal: 'bg-teal-500/15 text-teal-700 dark:text-teal-300',
  sky: 'bg-sky-500/15 text-sky-700 dark:text-sky-300',
};

export const appRankChips = [rankChip.amber, rankChip.slate, rankChip.orange, rankChip.indigo, rankChip.teal];
export const siteRankChips = [rankChip.sky, rankChip.slate, rankChip.amber, rankChip.indigo, rankChip.teal];

export const card = 'min-w-0 rounded-2xl border border-theme-border bg-theme-surface p-5 shadow-sm';

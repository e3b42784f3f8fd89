// Badge tints: the family colour at 15 % behind, 30 % as border, and a text shade that reads on
// both themes. Written out whole so the stylesheet generator sees every class.
import type { Tint } from '@/lib/categories';

export const tintClasses: Record<Tint, string> = {
  blue: 'bg-blue-600/15 border-blue-600/30 text-blue-700 dark:text-blue-400',
  purple: 'bg-purple-500/15 border-purple-500/30 text-purple-600 dark:text-purple-400',
  cyan: 'bg-cyan-500/15 border-cyan-500/30 text-cyan-600 dark:text-cyan-400',
  orange: 'bg-orange-500/15 border-orange-500/30 text-orange-600 dark:text-orange-300',
  amber: 'bg-amber-500/15 border-amber-500/30 text-amber-600 dark:text-amber-400',
  rose: 'bg-rose-500/15 border-rose-500/30 text-rose-600 dark:text-rose-400',
  slate: 'bg-slate-500/15 border-slate-500/30 text-slate-600 dark:text-slate-400',
  slateMuted: 'bg-slate-500/15 border-slate-500/30 text-slate-500 dark:text-slate-400',
  neutral: 'bg-slate-500/15 border-slate-500/30 text-slate-600 dark:text-slate-300',
  teal: 'bg-teal-500/15 border-teal-500/30 text-teal-600 dark:text-teal-400',
  sky: 'bg-sky-500/15 border-sky-500/30 text-sky-600 dark:text-sky-400',
  emerald: 'bg-emerald-500/15 border-emerald-500/30 text-emerald-600 dark:text-emerald-400',
};

import { CategoryIcon } from '@/components/ui/category-icon';
import { chartCategories } from '@/components/day-charts/hourly-column';
import { categoryColor } from '@/lib/categories';
import { useLanguage } from '@/lib/i18n/use-language';

// The seven charted categories as colour squares with their labels (and icons when asked).
export function ChartLegend({ withIcons = false, children }: { withIcons?: boolean; children?: React.ReactNode }) {
  const { translateCategory } = useLanguage();
  return (
    <ul className="flex flex-wrap items-center gap-x-3 gap-y-1 text-[11px] text-slate-600 dark:text-slate-300">
      {chartCategories.map((category) => (
        <li key={category} className="flex items-center gap-1">
          <span className="h-2.5 w-2.5 shrink-0 rounded-sm" style={{ backgroundColor: categoryColor(category) }} />
          {withIcons && <CategoryIcon category={category} className="h-3 w-3 opacity-70" />}
          {translateCategory(category)}
        </li>
      ))}
      {children}
    </ul>
  );
}

import { CategoryIcon } from '@/components/ui/category-icon';
import { FitText, wrapCut } from '@/components/ui/fit-text';
import { tintClasses } from '@/components/ui/tint';
import { categoryDisplay } from '@/lib/categories';
import { useLanguage } from '@/lib/i18n/use-language';

// A small pill with the category's icon and label in the current language; in a narrow column the
// label wraps between its words inside it, and a word wider than the column is cut, the label
// showing in full on hover. With `oneLine` it keeps one line and shrinks with its row, its label
// cut as a free text is (shown whole on hover and focus).
export function CategoryBadge({ category, oneLine = false }: { category: string; oneLine?: boolean }) {
  const { translateCategory } = useLanguage();
  const { tint } = categoryDisplay(category);
  const label = translateCategory(category);
  return (
    <span
      title={label}
      className={`inline-flex max-w-full items-center gap-1 rounded-xl border px-2 py-0.5 text-[11px] leading-snug font-medium ${
        oneLine ? 'min-w-0' : 'shrink-0'
      } ${tintClasses[tint]}`}
      data-testid="category-badge"
    >
      <CategoryIcon category={category} className="h-3 w-3 shrink-0" />
      {oneLine ? (
        <FitText text={label} className="min-w-0" testId="category-label" />
      ) : (
        <span className={`min-w-0 ${wrapCut}`}>{label}</span>
      )}
    </span>
  );
}

import { CategoryIcon } from '@/components/ui/category-icon';
import { tintClasses } from '@/components/ui/tint';
import { categoryDisplay } from '@/lib/categories';
import { useLanguage } from '@/lib/i18n/use-language';

// A small pill with the category's icon and label in the current language.
export function CategoryBadge({ category }: { category: string }) {
  const { translateCategory } = useLanguage();
  const { tint } = categoryDisplay(category);
  return (
    <span
      className={`inline-flex shrink-0 items-center gap-1 rounded-full border px-2 py-0.5 text-[11px] font-medium whitespace-nowrap ${tintClasses[tint]}`}
      data-testid="category-badge"
    >
      <CategoryIcon category={category} />
      {translateCategory(category)}
    </span>
  );
}

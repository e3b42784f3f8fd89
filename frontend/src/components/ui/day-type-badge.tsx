import { tintClasses } from '@/components/ui/tint';
import type { DayTypeId } from '@/lib/day-rules';
import { dayTypes } from '@/lib/day-type';
import { useLanguage } from '@/lib/i18n/use-language';

// The day type's icon and label, tinted like a category badge, with the label as tooltip.
export function DayTypeBadge({ dayType }: { dayType: DayTypeId }) {
  const { t } = useLanguage();
  const { icon, labelKey, tint } = dayTypes[dayType];
  const label = t(labelKey);
  return (
    <span
      className={`inline-flex items-center gap-1 rounded-full border px-2.5 py-0.5 text-xs font-semibold ${tintClasses[tint]}`}
      title={label}
      data-testid="day-type-badge"
    >
      <span aria-hidden>{icon}</span>
      {label}
    </span>
  );
}

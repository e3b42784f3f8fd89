import type { LucideIcon } from 'lucide-react';
import type { CSSProperties, ReactNode } from 'react';
import { FitText } from '@/components/ui/fit-text';

// The gradient of the context-switching cards, the same in every view.
export const switchGradient: CSSProperties = {
  backgroundImage: 'linear-gradient(135deg, #912f8b 0%, #792573 55%, #5b1a56 100%)',
};

export interface FigureCardProps {
  label: ReactNode;
  icon: LucideIcon;
  // Tailwind gradient classes, e.g. "from-blue-600 via-indigo-600 to-indigo-700".
  gradient?: string;
  style?: CSSProperties;
  value: string;
  valueTitle?: string;
  caption: ReactNode;
  captionTitle?: string;
  // The value is a site's domain: broken only after its dots, a part wider than the card cut.
  domain?: boolean;
  // The card stands among seven in a row from a 1280 px window: there its value is set smaller,
  // still no smaller than body text, and its sides are closer.
  sevenInRow?: boolean;
  testId: string;
}

// One key figure: a small label with its icon, a large value and a caption, white on a diagonal
// gradient. The label and the value wrap between words, the label's lines tall enough for
// Vietnamese marks stacked on capitals; a word of the value wider than the card (a long name) is
// cut, with the value in full on hover and focus; a domain breaks only after its dots, and a part
// between two dots wider than the card is cut the same way.
export function FigureCard({
  label,
  icon: Icon,
  gradient,
  style,
  value,
  valueTitle,
  caption,
  captionTitle,
  domain = false,
  sevenInRow = false,
  testId,
}: FigureCardProps) {
  return (
    <div
      className={`relative flex min-w-0 flex-col justify-between gap-2 overflow-hidden rounded-2xl p-3.5 text-white shadow-sm ${
        sevenInRow ? 'xl:px-3' : ''
      } ${gradient ? `bg-gradient-to-br ${gradient}` : ''}`}
      style={style}
      data-testid={testId}
    >
      <div className="flex items-start justify-between gap-2">
        <span
          className="min-w-0 text-[10px] leading-4 font-semibold text-white/85 uppercase"
          data-testid={`${testId}-label`}
        >
          {label}
        </span>
        <span className="flex h-6 w-6 shrink-0 items-center justify-center rounded-md bg-white/20">
          <Icon className="h-3.5 w-3.5" aria-hidden />
        </span>
      </div>
      <FitText
        text={value}
        title={valueTitle}
        className={`text-xl leading-snug font-bold tabular-nums ${sevenInRow ? 'xl:text-base' : ''}`}
        testId={`${testId}-value`}
        wrap
        domain={domain}
      />
      <div className="text-xs leading-snug text-white/80" title={captionTitle} data-testid={`${testId}-caption`}>
        {caption}
      </div>
    </div>
  );
}

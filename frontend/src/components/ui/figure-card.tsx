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
  value: ReactNode;
  valueTitle?: string;
  caption: ReactNode;
  captionTitle?: string;
  testId: string;
}

// One key figure: a small label with its icon, a large value and a caption (wrapped rather than
// cut), white on a diagonal gradient.
export function FigureCard({
  label,
  icon: Icon,
  gradient,
  style,
  value,
  valueTitle,
  caption,
  captionTitle,
  testId,
}: FigureCardProps) {
  return (
    <div
      className={`relative flex min-w-0 flex-col justify-between gap-2 overflow-hidden rounded-2xl p-3.5 text-white shadow-sm ${
        gradient ? `bg-gradient-to-br ${gradient}` : ''
      }`}
      style={style}
      data-testid={testId}
    >
      <div className="flex items-start justify-between gap-2">
        <span
          className="line-clamp-2 min-w-0 text-[10px] leading-normal font-semibold text-white/85 uppercase"
          title={typeof label === 'string' ? label : undefined}
        >
          {label}
        </span>
        <span className="flex h-6 w-6 shrink-0 items-center justify-center rounded-md bg-white/20">
          <Icon className="h-3.5 w-3.5" aria-hidden />
        </span>
      </div>
      <Line
        text={value}
        title={valueTitle}
        className="text-xl leading-tight font-bold tabular-nums"
        testId={`${testId}-value`}
      />
      <div className="text-xs leading-snug text-white/80" title={captionTitle} data-testid={`${testId}-caption`}>
        {caption}
      </div>
    </div>
  );
}

// The value on one line: plain text is cut to fit with its full text on hover and focus; anything
// else is cut as it is, with the tooltip given.
function Line({
  text,
  title,
  className,
  testId,
}: {
  text: ReactNode;
  title?: string;
  className: string;
  testId: string;
}) {
  if (typeof text === 'string' && (title === undefined || title === text)) {
    return <FitText text={text} className={className} testId={testId} />;
  }
  return (
    <div className={`truncate ${className}`} title={title} data-testid={testId}>
      {text}
    </div>
  );
}

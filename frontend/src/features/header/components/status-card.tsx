import { CategoryBadge } from '@/components/ui/category-badge';
import { FitText } from '@/components/ui/fit-text';
import { formatDurationLong } from '@/lib/format';
import { useLanguage } from '@/lib/i18n/use-language';
import { useStatusSeconds, type StatusClock, type StatusSeconds } from '@/lib/status-clock';
import type { CurrentStatus } from '@/types/ipc';

// Room enough for a usual name and its category: when the header's buttons would leave less, they
// move to a row of their own instead. The card keeps two lines whatever is in front, so that the
// header never grows: the name and its category share the first, the category cut first and the
// name only past 65 % of it; the site's tag opens the second, before the window's title.
const cardWidth = 'min-w-[min(100%,20rem)] flex-1';
const detailLook = 'text-xs leading-5 text-slate-500 dark:text-slate-400';

// What is being recorded right now. Titles and names are outside input: shown as text only; a value
// cut to fit shows in full on hover and focus. The ticking seconds come from `clock` and redraw only
// their own text.
export function StatusCard({ status, clock }: { status: CurrentStatus | undefined; clock?: StatusClock }) {
  const { t } = useLanguage();
  if (!status) return <div className={cardWidth} data-testid="status-placeholder" />;

  const paused = status.is_paused;
  const idle = status.is_idle;
  const dot = paused ? 'bg-rose-500' : idle ? 'bg-amber-500' : 'bg-emerald-500';
  const badge = !paused && !idle;
  const site = idle ? null : status.site_domain;
  const headline = paused ? t('trackingPaused') : idle ? t('awayIdle') : status.app_name;
  const detail = paused ? (
    t('pausedNotice')
  ) : idle ? (
    <>
      {t('afkFor')} <TickingDuration clock={clock} field="current_idle_seconds" status={status} />
    </>
  ) : (
    status.window_title || t('activeWindow')
  );

  return (
    <div
      className={`flex ${cardWidth} items-center gap-2 rounded-xl border border-theme-border bg-theme-surface px-3 py-2`}
      data-testid="status"
      data-state={paused ? 'paused' : idle ? 'idle' : 'active'}
    >
      <span className={`h-2.5 w-2.5 shrink-0 rounded-full ${dot}`} data-testid="status-dot" />
      {/* The parts whose seconds tick are sized by their own classes and contain their layout, so
          that a tick lays out and repaints their text alone: otherwise WebKit lays out the window's
          column again and repaints the footer with it, every second. Idle, the headline is one line.
          Single lines cut to fit get a line tall enough for Vietnamese marks above capitals. */}
      <div className={`min-w-0 flex-1 ${idle && !paused ? 'h-11 [contain:strict]' : ''}`}>
        <div className="flex min-w-0 items-center gap-2">
          <FitText
            text={headline}
            className={`${badge ? 'max-w-[65%] shrink-0' : 'max-w-full'} text-sm leading-6 font-bold`}
            testId="status-app"
          />
          {badge && (
            <span className="flex min-w-8">
              <CategoryBadge category={status.category} oneLine />
            </span>
          )}
        </div>
        <div className="flex min-w-0 items-center gap-2">
          {site && (
            <FitText
              text={site}
              className="max-w-[70%] shrink-0 rounded border border-sky-500/30 bg-sky-500/10 px-1.5 font-mono text-[10px] text-sky-600 dark:text-sky-400"
              testId="status-domain"
            />
          )}
          {typeof detail === 'string' ? (
            <FitText text={detail} className={`min-w-0 flex-1 ${detailLook}`} testId="status-title" />
          ) : (
            <div className={`min-w-0 flex-1 truncate ${detailLook}`} data-testid="status-title">
              {detail}
            </div>
          )}
        </div>
      </div>
      {!paused && (
        <div className="h-9 w-20 shrink-0 text-right [contain:strict]">
          <div className="text-[10px] leading-5 tracking-wide text-slate-400 uppercase">{t('session')}</div>
          <div className="font-mono text-xs font-semibold" data-testid="status-elapsed">
            <TickingDuration clock={clock} field="elapsed_seconds" status={status} />
          </div>
        </div>
      )}
    </div>
  );
}

function TickingDuration({
  clock,
  field,
  status,
}: {
  clock: StatusClock | undefined;
  field: keyof StatusSeconds;
  status: CurrentStatus;
}) {
  const text = formatDurationLong(useStatusSeconds(clock, field, status[field]));
  // Keyed by its text, so that each tick puts in a new node instead of editing the text of the old
  // one: WebKit answers an edited text node by running its display link for a burst of about
  // twenty frames, every second, while a new node is only painted.
  return <span key={text}>{text}</span>;
}

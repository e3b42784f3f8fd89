// Keeps a fault inside one view: the view is replaced by a quiet notice (the error goes to the
// console) and the rest of the window goes on working. Choosing the tab again retries the view.
import { TriangleAlert } from 'lucide-react';
import { Component, type ReactNode } from 'react';
import { useLanguage } from '@/lib/i18n/use-language';
import { reportFailure } from '@/lib/report-failure';

interface Props {
  children: ReactNode;
}

interface State {
  failed: boolean;
}

export class ViewBoundary extends Component<Props, State> {
  state: State = { failed: false };

  static getDerivedStateFromError(): State {
    return { failed: true };
  }

  componentDidCatch(error: unknown) {
    reportFailure('View failed to render:', error);
  }

  render() {
    return this.state.failed ? <FailedView /> : this.props.children;
  }
}

function FailedView() {
  const { t } = useLanguage();
  return (
    <div
      className="flex items-center gap-3 rounded-xl border border-rose-500/30 bg-rose-500/10 p-4 text-sm text-rose-700 dark:text-rose-300"
      role="alert"
      data-testid="view-error"
    >
      <TriangleAlert className="h-4 w-4 shrink-0" aria-hidden />
      {t('noData')}
    </div>
  );
}

import { memo } from 'react';
import { ViewBoundary } from '@/app/view-boundary';
import type { ShellViewProps, TabId } from '@/app/view-props';
import { views } from '@/app/views';

// The active view inside its error boundary; keyed by tab so a view shown again starts afresh.
// It redraws only when the tab or the shell's view inputs change.
export const ViewSlot = memo(function ViewSlot({ tab, props }: { tab: TabId; props: ShellViewProps }) {
  const View = views[tab];
  return (
    <ViewBoundary key={tab}>
      <div data-testid={`view-${tab}`}>{View ? <View {...props} /> : null}</div>
    </ViewBoundary>
  );
});

// Keeps the shown day fresh on the dashboard and the activity history: a fetch whenever the tab,
// day, device or "today" changes; for today also a quiet fetch every 5 s, and one quiet status
// poll and fetch 250 ms after the last of a burst of cues (focus, visible, "activity-updated").
// The 5 s fetch and the cues rest while the window is hidden; becoming visible is a cue.
import { useEffect } from 'react';
import { followsLiveDay } from '@/app/shell/status-key';
import { onEvent } from '@/lib/ipc';
import { visibleInterval } from '@/lib/visible-interval';

const refetchMs = 5000;
const debounceMs = 250;

export interface LiveRefreshInputs {
  activeTab: string;
  dayStartMs: number;
  dayEndMs: number;
  selectedDevice: string;
  isToday: boolean;
  fetchDashboard: (silent: boolean) => Promise<void>;
  pollStatus: () => Promise<void>;
}

export function useLiveRefresh({
  activeTab,
  dayStartMs,
  dayEndMs,
  selectedDevice,
  isToday,
  fetchDashboard,
  pollStatus,
}: LiveRefreshInputs) {
  useEffect(() => {
    if (!followsLiveDay(activeTab)) return;
    void fetchDashboard(false);
    if (!isToday) return;

    const stopRefetch = visibleInterval(() => void fetchDashboard(true), refetchMs);
    let pending: ReturnType<typeof setTimeout> | undefined;
    const cue = () => {
      // Hidden, a cue changes nothing anyone sees; showing the page is itself a cue.
      if (document.visibilityState === 'hidden') return;
      clearTimeout(pending);
      pending = setTimeout(() => {
        pending = undefined;
        void pollStatus().then(() => fetchDashboard(true));
      }, debounceMs);
    };
    const onVisible = () => {
      if (document.visibilityState === 'visible') cue();
    };
    window.addEventListener('focus', cue);
    document.addEventListener('visibilitychange', onVisible);
    const unsubscribe = onEvent('activity-updated', cue);
    return () => {
      stopRefetch();
      clearTimeout(pending);
      window.removeEventListener('focus', cue);
      document.removeEventListener('visibilitychange', onVisible);
      unsubscribe();
    };
  }, [activeTab, dayStartMs, dayEndMs, selectedDevice, isToday, fetchDashboard, pollStatus]);
}

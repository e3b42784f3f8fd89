// The live status, asked for at mount and then every second whatever view is shown (while the
// window is hidden to the tray the poll rests, and it asks at once when shown again). A change of
// application, site, idle or paused state refetches the shown day while it is today on the
// dashboard or the activity history; the first answer after loading never does.
import { useCallback, useEffect, useRef, useState, type RefObject } from 'react';
import { followsLiveDay, statusChangeKey } from '@/app/shell/status-key';
import { getCurrentStatus } from '@/lib/api/shell-data';
import { visibleInterval } from '@/lib/visible-interval';
import type { CurrentStatus } from '@/types/ipc';
import { reportFailure } from '@/lib/report-failure';

const pollMs = 1000;

// Read by the poll at the moment an answer arrives; the shell refreshes it at every redraw.
export interface LiveRecord {
  activeTab: string;
  isToday: boolean;
  fetchDashboard: (silent: boolean) => Promise<void>;
}

export function useStatusPoll(live: RefObject<LiveRecord>) {
  const [currentStatus, setCurrentStatus] = useState<CurrentStatus>();
  const lastActivityKey = useRef('');
  const lastAnswer = useRef('');

  const pollStatus = useCallback(async () => {
    try {
      const status = await getCurrentStatus();
      // An unchanged answer keeps the same object, so nothing redraws for it.
      const text = JSON.stringify(status);
      if (text !== lastAnswer.current) {
        lastAnswer.current = text;
        setCurrentStatus(status);
      }
      const key = statusChangeKey(status);
      const { activeTab, isToday, fetchDashboard } = live.current;
      if (lastActivityKey.current !== '' && lastActivityKey.current !== key) {
        if (followsLiveDay(activeTab) && isToday) void fetchDashboard(true);
      }
      lastActivityKey.current = key;
    } catch (error) {
      reportFailure('Failed to fetch current status:', error);
    }
  }, [live]);

  useEffect(() => {
    // The state is set when the reply arrives, not during the effect.
    // eslint-disable-next-line react-hooks/set-state-in-effect
    void pollStatus();
    const poll = () => void pollStatus();
    return visibleInterval(poll, pollMs, poll);
  }, [pollStatus]);

  return { currentStatus, pollStatus };
}

// The live status, asked for at mount and then every second whatever view is shown (while the
// window is hidden to the tray the poll rests, and it asks at once when shown again). Its ticking
// seconds go to `statusClock`; `currentStatus` changes only when the rest of the answer does. A change of
// application, site, idle or paused state refetches the shown day while it is today on the
// dashboard or the activity history; the first answer after loading never does.
import { useCallback, useEffect, useRef, useState, type RefObject } from 'react';
import { followsLiveDay, statusChangeKey, statusFactsKey } from '@/app/shell/status-key';
import { getCurrentStatus } from '@/lib/api/shell-data';
import { createStatusClock } from '@/lib/status-clock';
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
  const [statusClock] = useState(createStatusClock);
  const lastActivityKey = useRef('');
  const lastFacts = useRef('');

  const pollStatus = useCallback(async () => {
    try {
      const status = await getCurrentStatus();
      // The seconds tick in their own pieces; the status object changes (and the shell redraws)
      // only when something else in the answer did.
      statusClock.set(status);
      const facts = statusFactsKey(status);
      if (facts !== lastFacts.current) {
        lastFacts.current = facts;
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
  }, [live, statusClock]);

  useEffect(() => {
    // The state is set when the reply arrives, not during the effect.
    // eslint-disable-next-line react-hooks/set-state-in-effect
    void pollStatus();
    const poll = () => void pollStatus();
    return visibleInterval(poll, pollMs, poll);
  }, [pollStatus]);

  return { currentStatus, statusClock, pollStatus };
}

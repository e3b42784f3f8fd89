import type { ActivityInterval, TimelineChange } from '@/types/ipc';

// The shown day's list and the change key of the answer it was built from, for the window (day
// and device) it was asked for.
export interface KnownTimeline {
  windowKey: string;
  changeKey: string;
  intervals: ActivityInterval[];
}

export const noTimeline: KnownTimeline = { windowKey: '', changeKey: '', intervals: [] };

// What the page knows of `windowKey` to ask from: the list and its key, or nothing for another
// window.
export function knownFor(known: KnownTimeline, windowKey: string): KnownTimeline {
  return known.windowKey === windowKey ? known : { ...noTimeline, windowKey };
}

// The list after an answer to a question asked from `known`: its first `kept` entries, then the
// ones sent. None when the answer keeps more than `known` holds (it cannot belong to it).
export function mergeTimeline(known: KnownTimeline, change: TimelineChange): KnownTimeline | undefined {
  if (change.kept > known.intervals.length) return undefined;
  const intervals =
    change.kept === 0 ? change.intervals : known.intervals.slice(0, change.kept).concat(change.intervals);
  return { windowKey: known.windowKey, changeKey: change.change_key, intervals };
}

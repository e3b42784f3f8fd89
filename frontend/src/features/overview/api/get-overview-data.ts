// The lifetime overview and the profile, asked for together once per visit and stored together.
import { useEffect, useState } from 'react';
import { invoke } from '@/lib/ipc';
import type { LifetimeOverview, UserProfileDto } from '@/types/ipc';

export interface OverviewData {
  overview: LifetimeOverview | undefined;
  profile: UserProfileDto | undefined;
  loading: boolean;
}

export function useOverviewData(): OverviewData {
  const [data, setData] = useState<OverviewData>({ overview: undefined, profile: undefined, loading: true });
  useEffect(() => {
    let live = true;
    Promise.all([invoke<LifetimeOverview>('get_lifetime_overview'), invoke<UserProfileDto>('get_profile')])
      .then(([overview, profile]) => {
        if (live) setData({ overview, profile, loading: false });
      })
      .catch((error: unknown) => {
        console.error('Failed to load overview data:', error);
        if (live) setData((d) => ({ ...d, loading: false }));
      });
    return () => {
      live = false;
    };
  }, []);
  return data;
}

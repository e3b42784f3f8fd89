// The lifetime overview and the profile, asked for together once per visit and kept together.
import { getProfile } from '@/lib/api/get-profile';
import { invoke } from '@/lib/ipc';
import { useCommand } from '@/lib/use-command';
import type { LifetimeOverview, UserProfileDto } from '@/types/ipc';

export function getLifetimeOverview(): Promise<LifetimeOverview> {
  return invoke<LifetimeOverview>('get_lifetime_overview');
}

async function getOverviewData(): Promise<{ overview: LifetimeOverview; profile: UserProfileDto }> {
  const [overview, profile] = await Promise.all([getLifetimeOverview(), getProfile()]);
  return { overview, profile };
}

export interface OverviewData {
  overview: LifetimeOverview | undefined;
  profile: UserProfileDto | undefined;
  loading: boolean;
}

export function useOverviewData(): OverviewData {
  const { data, loading } = useCommand(getOverviewData, [], { failure: 'Failed to load overview data:' });
  return { overview: data?.overview, profile: data?.profile, loading };
}

// The types of the builders in data-generators.js.
import type {
  ActivityInterval,
  CurrentStatus,
  DashboardSummary,
  DayRange,
  DeviceInfo,
  HourlyStat,
  LifetimeOverview,
  PeriodicReport,
  PlatformInfo,
  TimelineChange,
  UserProfileDto,
} from '@/types/ipc';

export interface ReportArgs {
  startMs: number;
  endMs: number;
  days: DayRange[];
}

export function makeStatus(overrides?: Partial<CurrentStatus>): CurrentStatus;
export function makeHourly(categoriesByHour?: Record<number, Record<string, number>>): HourlyStat[];
export function wholeTimeline(intervals: ActivityInterval[], changeKey?: string): TimelineChange;
export function makeSummary(overrides?: Partial<DashboardSummary>): DashboardSummary;
export function makeInterval(overrides?: Partial<ActivityInterval>): ActivityInterval;
export function intervalAt(startMs: number, seconds: number, overrides?: Partial<ActivityInterval>): ActivityInterval;
export function makeDevice(name: string, overrides?: Partial<DeviceInfo>): DeviceInfo;
export function makePlatformInfo(overrides?: Partial<PlatformInfo>): PlatformInfo;
export function makeProfile(overrides?: Partial<UserProfileDto>): UserProfileDto;
export function makePeriodicReport(args: ReportArgs, activeByDay?: number[]): PeriodicReport;
export function makeOverview(overrides?: Partial<LifetimeOverview>): LifetimeOverview;
export function makeEmptyOverview(): LifetimeOverview;

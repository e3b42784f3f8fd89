import { describe, expect, test } from 'vitest';
import { choosePersona, personaTexts } from '@/features/overview/persona';
import type { DayTypeCounts, LifetimeOverview } from '@/types/ipc';

function overview(topCategory: string | null, days: Partial<DayTypeCounts> = {}): LifetimeOverview {
  return {
    total_active_seconds: 36_000,
    total_idle_seconds: 0,
    total_days_tracked: 10,
    all_time_longest_streak_seconds: 0,
    peak_day_date: null,
    peak_day_active_seconds: 0,
    top_categories: topCategory
      ? [{ category: topCategory, total_seconds: 20_000, percentage: 55, color: '#000' }]
      : [],
    day_type_counts: {
      hard_work_days: 0,
      light_days: 0,
      online_days: 0,
      lazy_work_days: 0,
      zen_master_days: 0,
      offline_days: 0,
      other_days: 0,
      total_days: 10,
      ...days,
    },
    golden_focus_hour_start: 9,
    golden_focus_hour_end: 11,
    peak_day_of_week: 'Tuesday',
    top_apps: [],
    top_websites: [],
  };
}

describe('persona choice', () => {
  test.each([
    [
      'no overview',
      undefined,
      'The Modern Explorer',
      'Người Khám Phá Hiện Đại',
      'Beginning their focus journey with mindful digital tracking.',
      'Khởi đầu hành trình làm việc và ghi nhận sự tập trung tỉnh thức.',
    ],
    [
      'nothing recorded, even with zen days',
      overview(null, { zen_master_days: 10 }),
      'The Modern Explorer',
      'Người Khám Phá Hiện Đại',
      'Beginning their focus journey with mindful digital tracking.',
      'Khởi đầu hành trình làm việc và ghi nhận sự tập trung tỉnh thức.',
    ],
    [
      'zen days at exactly 30 %, whatever the top',
      overview('Gaming', { zen_master_days: 3 }),
      'The Zen Balancer',
      'Bậc Thầy Hài Hòa',
      'Harmoniously balancing deep work, knowledge, and rest throughout the day.',
      'Cân bằng mẫu mực giữa công việc tập trung, học tập và tái tạo năng lượng.',
    ],
    [
      'Core Work on top',
      overview('Core Work'),
      'The Deep Architect',
      'Kiến Trúc Sư Chiều Sâu',
      'Relentlessly dedicated to building, coding, and solving complex problems.',
      'Dành phần lớn thời gian cho sáng tạo, lập trình và giải quyết bài toán cốt lõi.',
    ],
    [
      'AI & LLMs on top',
      overview('AI & LLMs'),
      'The Curious Pioneer',
      'Nhà Thám Hiểm Tri Thức',
      'Harnessing knowledge and AI technologies to supercharge insight and velocity.',
      'Khai phóng tiềm năng qua tri thức, nghiên cứu tài liệu và trí tuệ nhân tạo.',
    ],
    [
      'Communication on top',
      overview('Communication'),
      'The Master Connector',
      'Bậc Thầy Kết Nối',
      'Driving impact by coordinating teams, facilitating discussions, and bridging gaps.',
      'Tạo ảnh hưởng thông qua trao đổi nhịp nhàng, gắn kết đội ngũ và cộng tác.',
    ],
    [
      'Gaming on top',
      overview('Gaming'),
      'The Tactical Player',
      'Chiến Binh Thế Giới Ảo',
      'Embracing interactive entertainment and strategic gaming after work hours.',
      'Hết mình với thế giới game kỳ ảo để giải tỏa căng thẳng sau giờ làm việc.',
    ],
    [
      'Leisure & Social on top',
      overview('Leisure & Social'),
      'The Modern Explorer',
      'Người Khám Phá Hiện Đại',
      'Balancing versatile digital tasks with curiosity and agility.',
      'Linh hoạt giữa nhiều tác vụ số với sự chủ động và nhạy bén.',
    ],
  ])('%s', (_name, input, titleEn, titleVi, descEn, descVi) => {
    const persona = choosePersona(input);
    expect(personaTexts(persona, 'en')).toEqual({ title: titleEn, description: descEn });
    expect(personaTexts(persona, 'vi')).toEqual({ title: titleVi, description: descVi });
  });

  test.each([
    ['Research & Reading', 'pioneer'],
    ['Knowledge & AI', 'pioneer'],
    ['Development', 'explorer'],
    ['Idle', 'explorer'],
    ['Other', 'explorer'],
  ])('top category %s gives %s', (category, id) => {
    expect(choosePersona(overview(category)).id).toBe(id);
  });

  test.each([
    ['just under 30 % of the days is no zen', { zen_master_days: 2.99 }, 'architect'],
    ['no counted days is no zen', { zen_master_days: 5, total_days: 0 }, 'architect'],
  ])('%s', (_name, days, id) => {
    expect(choosePersona(overview('Core Work', days)).id).toBe(id);
  });

  test('only the first category decides', () => {
    const o = overview('Other');
    o.top_categories.push({ category: 'Core Work', total_seconds: 1, percentage: 1, color: '#000' });
    expect(choosePersona(o).id).toBe('explorer');
  });
});

// The persona that the lifetime figures earn: the first matching rule wins. Its texts live here
// in both languages rather than in the translation table.
import type { Language } from '@/lib/i18n/catalogue';
import type { LifetimeOverview } from '@/types/ipc';

export type PersonaColour = 'blue' | 'teal' | 'indigo' | 'cyan' | 'amber' | 'purple';

export interface Persona {
  id: 'explorer-new' | 'zen' | 'architect' | 'pioneer' | 'connector' | 'player' | 'explorer';
  titleEn: string;
  titleVi: string;
  badge: PersonaColour;
  descEn: string;
  descVi: string;
  icon: string;
}

const explorerTitle = { titleEn: 'The Modern Explorer', titleVi: 'Người Khám Phá Hiện Đại' };

export const personas: Record<Persona['id'], Persona> = {
  'explorer-new': {
    id: 'explorer-new',
    ...explorerTitle,
    badge: 'blue',
    icon: '🧭',
    descEn: 'Beginning their focus journey with mindful digital tracking.',
    descVi: 'Khởi đầu hành trình làm việc và ghi nhận sự tập trung tỉnh thức.',
  },
  zen: {
    id: 'zen',
    titleEn: 'The Zen Balancer',
    titleVi: 'Bậc Thầy Hài Hòa',
    badge: 'teal',
    icon: '☯️',
    descEn: 'Harmoniously balancing deep work, knowledge, and rest throughout the day.',
    descVi: 'Cân bằng mẫu mực giữa công việc tập trung, học tập và tái tạo năng lượng.',
  },
  architect: {
    id: 'architect',
    titleEn: 'The Deep Architect',
    titleVi: 'Kiến Trúc Sư Chiều Sâu',
    badge: 'indigo',
    icon: '⚡',
    descEn: 'Relentlessly dedicated to building, coding, and solving complex problems.',
    descVi: 'Dành phần lớn thời gian cho sáng tạo, lập trình và giải quyết bài toán cốt lõi.',
  },
  pioneer: {
    id: 'pioneer',
    titleEn: 'The Curious Pioneer',
    titleVi: 'Nhà Thám Hiểm Tri Thức',
    badge: 'cyan',
    icon: '💡',
    descEn: 'Harnessing knowledge and AI technologies to supercharge insight and velocity.',
    descVi: 'Khai phóng tiềm năng qua tri thức, nghiên cứu tài liệu và trí tuệ nhân tạo.',
  },
  connector: {
    id: 'connector',
    titleEn: 'The Master Connector',
    titleVi: 'Bậc Thầy Kết Nối',
    badge: 'amber',
    icon: '🤝',
    descEn: 'Driving impact by coordinating teams, facilitating discussions, and bridging gaps.',
    descVi: 'Tạo ảnh hưởng thông qua trao đổi nhịp nhàng, gắn kết đội ngũ và cộng tác.',
  },
  player: {
    id: 'player',
    titleEn: 'The Tactical Player',
    titleVi: 'Chiến Binh Thế Giới Ảo',
    badge: 'purple',
    icon: '🎮',
    descEn: 'Embracing interactive entertainment and strategic gaming after work hours.',
    descVi: 'Hết mình với thế giới game kỳ ảo để giải tỏa căng thẳng sau giờ làm việc.',
  },
  explorer: {
    id: 'explorer',
    ...explorerTitle,
    badge: 'blue',
    icon: '🧭',
    descEn: 'Balancing versatile digital tasks with curiosity and agility.',
    descVi: 'Linh hoạt giữa nhiều tác vụ số với sự chủ động và nhạy bén.',
  },
};

const knowledgeCategories = ['AI & LLMs', 'Research & Reading', 'Knowledge & AI'];

export function choosePersona(overview: LifetimeOverview | undefined): Persona {
  if (!overview || overview.top_categories.length === 0) return personas['explorer-new'];
  const { zen_master_days, total_days } = overview.day_type_counts;
  if (total_days > 0 && zen_master_days / total_days >= 0.3) return personas.zen;
  const top = overview.top_categories[0].category;
  if (top === 'Core Work') return personas.architect;
  if (knowledgeCategories.includes(top)) return personas.pioneer;
  if (top === 'Communication') return personas.connector;
  if (top === 'Gaming') return personas.player;
  return personas.explorer;
}

// "vi" gives the Vietnamese texts, any other language the English ones.
export function personaTexts(persona: Persona, lang: Language): { title: string; description: string } {
  return lang === 'vi'
    ? { title: persona.titleVi, description: persona.descVi }
    : { title: persona.titleEn, description: persona.descEn };
}

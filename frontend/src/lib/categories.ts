// How a category name is shown: its label key, badge tint, chart colour and icon. A name that is
// not listed keeps its own text, the neutral tint, slate and the layers icon.
import type { TranslationKey } from '@/lib/i18n/keys';

export type Tint =
  | 'blue'
  | 'purple'
  | 'cyan'
  | 'neutral'
  | 'orange'
  | 'amber'
  | 'rose'
  | 'slate'
  | 'slateMuted'
  | 'teal'
  | 'sky'
  | 'emerald';

export type CategoryIcon = 'briefcase' | 'sparkles' | 'book' | 'layers' | 'message' | 'coffee' | 'gamepad' | 'clock';

export interface CategoryDisplay {
  labelKey: TranslationKey | null;
  tint: Tint;
  color: string;
  icon: CategoryIcon;
}

const rows: [string[], CategoryDisplay][] = [
  [
    ['Core Work', 'Development', 'Productivity', 'Design'],
    { labelKey: 'catCoreWork', tint: 'blue', color: '#1d4ed8', icon: 'briefcase' },
  ],
  [['AI & LLMs', 'AI / Research'], { labelKey: 'catAILLMs', tint: 'purple', color: '#8b5cf6', icon: 'sparkles' }],
  [
    ['Research & Reading', 'Browser / Search', 'News & Information'],
    { labelKey: 'catResearchReading', tint: 'cyan', color: '#06b6d4', icon: 'book' },
  ],
  [['Knowledge & AI'], { labelKey: 'catKnowledgeAI', tint: 'cyan', color: '#06b6d4', icon: 'book' }],
  [['Reading & Reference'], { labelKey: 'catResearchReading', tint: 'neutral', color: '#64748b', icon: 'layers' }],
  [['Communication'], { labelKey: 'catCommunication', tint: 'orange', color: '#ea580c', icon: 'message' }],
  [
    ['Leisure & Social', 'Entertainment', 'Media / Video', 'Social'],
    { labelKey: 'catLeisureSocial', tint: 'amber', color: '#eab308', icon: 'coffee' },
  ],
  [['Gaming'], { labelKey: 'catGaming', tint: 'rose', color: '#f43f5e', icon: 'gamepad' }],
  [['Idle'], { labelKey: 'catIdle', tint: 'slateMuted', color: '#9ca3af', icon: 'clock' }],
  [
    ['Other', 'System', 'Browser / Navigation', 'Browser / Web'],
    { labelKey: 'catOther', tint: 'slate', color: '#64748b', icon: 'layers' },
  ],
];

const byName = new Map<string, CategoryDisplay>(
  rows.flatMap(([names, display]) => names.map((name): [string, CategoryDisplay] => [name, display])),
);

const unknown: CategoryDisplay = { labelKey: null, tint: 'neutral', color: '#64748b', icon: 'layers' };

export function categoryDisplay(category: string): CategoryDisplay {
  return byName.get(category) ?? unknown;
}

export function categoryColor(category: string): string {
  return categoryDisplay(category).color;
}

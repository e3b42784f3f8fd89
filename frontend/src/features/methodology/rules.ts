// What the methodology view explains, as data: the rule cards, the day-type tiles and the
// category table.
import type { TranslationKey } from '@/lib/i18n/keys';

export type RuleColour = 'blue' | 'emerald' | 'rose' | 'cyan' | 'slate' | 'purple' | 'sky' | 'amber' | 'teal';

export interface RuleCard {
  id: string;
  icon: 'clock' | 'zap' | 'flame' | 'shield' | 'shuffle';
  colour: RuleColour;
  title: TranslationKey;
  description: TranslationKey;
  formula: TranslationKey;
  // 'platform' stands for the note chosen by the platform.
  notes: (TranslationKey | 'platform')[];
}

export const ruleCards: RuleCard[] = [
  {
    id: 'active-work',
    icon: 'clock',
    colour: 'blue',
    title: 'ruleActiveWorkTitle',
    description: 'ruleActiveWorkDesc',
    formula: 'ruleActiveWorkFormula',
    notes: ['platform', 'ruleActiveWorkNote2'],
  },
  {
    id: 'focus-score',
    icon: 'zap',
    colour: 'emerald',
    title: 'ruleFocusScoreTitle',
    description: 'ruleFocusScoreDesc',
    formula: 'ruleFocusScoreFormula',
    notes: ['ruleFocusScoreNote1', 'ruleFocusScoreNote2', 'ruleFocusScoreNote3'],
  },
  {
    id: 'deep-work',
    icon: 'flame',
    colour: 'rose',
    title: 'ruleDeepWorkTitle',
    description: 'ruleDeepWorkDesc',
    formula: 'ruleDeepWorkFormula',
    notes: ['ruleDeepWorkNote1', 'ruleDeepWorkNote2'],
  },
  {
    id: 'privacy',
    icon: 'shield',
    colour: 'cyan',
    title: 'rulePrivacyTitle',
    description: 'rulePrivacyDesc',
    formula: 'rulePrivacyFormula',
    notes: ['rulePrivacyNote1', 'rulePrivacyNote2'],
  },
  {
    id: 'context-switch',
    icon: 'shuffle',
    colour: 'slate',
    title: 'ruleContextSwitchTitle',
    description: 'ruleContextSwitchDesc',
    formula: 'ruleContextSwitchFormula',
    notes: ['ruleContextSwitchNote1', 'ruleContextSwitchNote2'],
  },
];

export interface DayTypeTile {
  icon: string;
  colour: RuleColour;
  name: TranslationKey;
  description: TranslationKey;
  condition: TranslationKey;
}

export const dayTypeTiles: DayTypeTile[] = [
  {
    icon: '⚡',
    colour: 'blue',
    name: 'dayTypeHardWork',
    description: 'ruleHardWorkDesc',
    condition: 'ruleHardWorkCond',
  },
  {
    icon: '💡',
    colour: 'purple',
    name: 'dayTypeLightDay',
    description: 'ruleLightDayDesc',
    condition: 'ruleLightDayCond',
  },
  {
    icon: '🌐',
    colour: 'sky',
    name: 'dayTypeOnlineDay',
    description: 'ruleOnlineDayDesc',
    condition: 'ruleOnlineDayCond',
  },
  {
    icon: '☯️',
    colour: 'emerald',
    name: 'dayTypeZenMaster',
    description: 'ruleZenMasterDesc',
    condition: 'ruleZenMasterCond',
  },
  {
    icon: '🛋️',
    colour: 'amber',
    name: 'dayTypeLazyWork',
    description: 'ruleLazyWorkDesc',
    condition: 'ruleLazyWorkCond',
  },
  {
    icon: '🌿',
    colour: 'teal',
    name: 'dayTypeOfflineDay',
    description: 'ruleOfflineDayDesc',
    condition: 'ruleOfflineDayCond',
  },
];

export interface CategoryRow {
  dot: string;
  name: TranslationKey;
  scope: TranslationKey;
  // Fixed English examples, or a key whose text stands in their place.
  examples: string | { key: TranslationKey };
}

export const categoryRows: CategoryRow[] = [
  {
    dot: 'bg-blue-500',
    name: 'catCoreWork',
    scope: 'catCoreWorkDesc',
    examples: 'VS Code, Android Studio, Unity, Joplin, Word, Excel, Photoshop, Figma...',
  },
  {
    dot: 'bg-purple-500',
    name: 'catAILLMs',
    scope: 'catAILLMsDesc',
    examples: 'ChatGPT, Claude, Gemini, GitHub Copilot, Cursor, Perplexity, Poe...',
  },
  {
    dot: 'bg-cyan-500',
    name: 'catResearchReading',
    scope: 'catResearchReadingDesc',
    examples: 'Google Search, Stack Overflow, MDN, GitHub, Wikipedia, Acrobat PDF...',
  },
  {
    dot: 'bg-orange-500',
    name: 'catCommunication',
    scope: 'catCommunicationDesc',
    examples: 'Slack, Microsoft Teams, Zoom, Google Meet, Zalo, Telegram, Outlook...',
  },
  {
    dot: 'bg-amber-500',
    name: 'catLeisureSocial',
    scope: 'catLeisureSocialDesc',
    examples: 'YouTube, Facebook, TikTok, Spotify, Netflix, Reddit, Instagram...',
  },
  {
    dot: 'bg-rose-500',
    name: 'catGaming',
    scope: 'catGamingDesc',
    examples: 'Steam, League of Legends, Valorant, CS2, Genshin Impact, Epic Games...',
  },
  {
    dot: 'bg-slate-500',
    name: 'catOther',
    scope: 'catOtherDesc',
    examples: 'Finder, Activity Monitor, System Settings, File Explorer, Task Manager...',
  },
  { dot: 'bg-slate-300', name: 'catIdle', scope: 'catIdleDesc', examples: { key: 'idleThresholdDesc' } },
];

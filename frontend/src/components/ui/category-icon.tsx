import {
  BookOpen,
  Briefcase,
  Clock,
  Coffee,
  Gamepad2,
  Layers,
  MessageSquare,
  Sparkles,
  type LucideIcon,
} from 'lucide-react';
import { categoryDisplay, type CategoryIcon as IconName } from '@/lib/categories';

const icons: Record<IconName, LucideIcon> = {
  briefcase: Briefcase,
  sparkles: Sparkles,
  book: BookOpen,
  layers: Layers,
  message: MessageSquare,
  coffee: Coffee,
  gamepad: Gamepad2,
  clock: Clock,
};

export function CategoryIcon({ category, className }: { category: string; className?: string }) {
  const Icon = icons[categoryDisplay(category).icon];
  return <Icon className={className ?? 'h-3 w-3'} aria-hidden />;
}

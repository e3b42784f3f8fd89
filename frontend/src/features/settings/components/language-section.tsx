// The interface language, Vietnamese first. The names and descriptions read the same in both
// languages.
import { Languages } from 'lucide-react';
import { ChoiceButton, SectionCard } from '@/features/settings/components/section-card';
import type { Language } from '@/lib/i18n/catalogue';
import { useLanguage } from '@/lib/i18n/use-language';

const choices: { lang: Language; name: string; description: string }[] = [
  { lang: 'vi', name: 'Tiếng Việt', description: 'Bản địa hóa tiếng Việt tiêu chuẩn' },
  { lang: 'en', name: 'English', description: 'Standard English localization' },
];

export function LanguageSection() {
  const { lang, setLanguage, t } = useLanguage();
  return (
    <SectionCard
      testId="language-section"
      icon={<Languages className="h-5 w-5" aria-hidden />}
      title={t('langSectionTitle')}
      subtitle={t('langSectionSubtitle')}
    >
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">
        {choices.map((choice) => (
          <ChoiceButton
            key={choice.lang}
            selected={lang === choice.lang}
            onClick={() => setLanguage(choice.lang)}
            testId={`language-${choice.lang}`}
          >
            <div className="text-sm font-medium text-slate-800 dark:text-slate-200">{choice.name}</div>
            <div className="text-xs text-slate-500 dark:text-slate-400">{choice.description}</div>
          </ChoiceButton>
        ))}
      </div>
    </SectionCard>
  );
}

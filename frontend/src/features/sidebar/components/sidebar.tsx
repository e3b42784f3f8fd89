import { Building2, ExternalLink, ShieldCheck } from 'lucide-react';
import { useState } from 'react';
import { useCompanyInfo } from '@/features/sidebar/api/get-company-info';
import { navEntries } from '@/features/sidebar/components/nav-entries';
import { useLanguage } from '@/lib/i18n/use-language';
import { companyHost, companyUrl, openExternal, productUrl } from '@/lib/links';
import { versionLabel } from '@/lib/version';

export interface SidebarProps {
  activeTab: string;
  onSelectTab: (tab: string) => void;
}

export function Sidebar({ activeTab, onSelectTab }: SidebarProps) {
  const { t } = useLanguage();
  return (
    <aside
      className="flex h-full w-56 shrink-0 flex-col border-r border-theme-border bg-theme-sidebar text-slate-800 dark:text-slate-100"
      data-testid="sidebar"
    >
      <button
        type="button"
        className="flex items-center gap-3 px-4 pt-5 pb-4 text-left"
        title={`Quorlane - ${productUrl}`}
        onClick={() => void openExternal(productUrl)}
        data-testid="product-mark"
      >
        <img src="./app-icon.png" alt="" className="h-8 w-8 shrink-0 rounded-lg" />
        <span className="min-w-0">
          <span className="flex items-center gap-1.5">
            <span className="text-base font-bold">Quorlane</span>
            <span className="rounded-full bg-slate-500/15 px-1.5 py-px font-mono text-[9px] text-slate-500 dark:text-slate-400">
              {versionLabel}
            </span>
          </span>
          <span className="flex items-center gap-1 text-[11px] text-slate-500 dark:text-slate-400">
            <ShieldCheck className="h-3 w-3 text-emerald-500" aria-hidden />
            Local Monitor
          </span>
        </span>
      </button>

      <nav className="flex-1 space-y-1 overflow-y-auto px-3 py-2">
        {navEntries.map(({ tab, label, description, icon: Icon }) => {
          const active = tab === activeTab;
          return (
            <button
              key={tab}
              type="button"
              onClick={() => onSelectTab(tab)}
              aria-current={active ? 'page' : undefined}
              data-testid={`nav-${tab}`}
              className={`flex w-full items-center gap-2.5 rounded-xl border px-2.5 py-2 text-left transition-colors ${
                active
                  ? 'border-theme-accent-border bg-theme-accent-subtle font-semibold text-theme-accent'
                  : 'border-transparent text-slate-700 hover:bg-slate-500/10 dark:text-slate-300'
              }`}
            >
              <Icon className="h-4 w-4 shrink-0" aria-hidden />
              <span className="min-w-0">
                <span className="block text-sm leading-snug break-words">{t(label)}</span>
                <span className="block text-[11px] leading-snug font-normal break-words text-slate-500 dark:text-slate-400">
                  {t(description)}
                </span>
              </span>
            </button>
          );
        })}
      </nav>

      <CompanyCard />
    </aside>
  );
}

function CompanyCard() {
  const { t } = useLanguage();
  const company = useCompanyInfo();
  const [logoFailed, setLogoFailed] = useState(false);
  return (
    <div className="border-t border-theme-border p-3">
      <button
        type="button"
        title={t('visitCompanyWebsite')}
        onClick={() => void openExternal(company.website_url || companyUrl)}
        className="flex w-full items-center gap-3 rounded-xl border border-theme-border bg-theme-surface p-2 text-left hover:border-theme-accent-border"
        data-testid="company-card"
      >
        <span className="flex h-8 w-8 shrink-0 items-center justify-center overflow-hidden rounded-lg bg-white">
          {company.logo_url ? (
            !logoFailed && (
              <img
                src={company.logo_url}
                alt=""
                className="h-full w-full object-contain"
                onError={() => setLogoFailed(true)}
              />
            )
          ) : (
            <Building2 className="h-4 w-4 text-slate-500" aria-hidden />
          )}
        </span>
        <span className="min-w-0 flex-1">
          <span className="block text-sm font-bold break-words" data-testid="company-name">
            {company.name}
          </span>
          <span className="block truncate font-mono text-[10px] text-slate-500 dark:text-slate-400">{companyHost}</span>
        </span>
        <ExternalLink className="h-3.5 w-3.5 shrink-0 text-slate-400" aria-hidden />
      </button>
    </div>
  );
}

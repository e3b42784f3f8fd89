import { memo, useCallback, useEffect } from 'react';
import { FileNotice } from '@/app/file-notice';
import { Footer } from '@/app/footer';
import { usePageShell } from '@/app/use-page-shell';
import { tabIds, type TabId } from '@/app/view-props';
import { ViewSlot } from '@/app/view-slot';
import { Header } from '@/features/header/components/header';
import { navEntries } from '@/features/sidebar/components/nav-entries';
import { Sidebar } from '@/features/sidebar/components/sidebar';
import { useLanguage } from '@/lib/i18n/use-language';

function isTabId(tab: string): tab is TabId {
  return (tabIds as readonly string[]).includes(tab);
}

// The status poll redraws the shell every second; the sidebar redraws only when the tab changes.
const StillSidebar = memo(Sidebar);
const StillFileNotice = memo(FileNotice);

// The frame of the page: sidebar, then a column of header, the active view, the notice of a saved
// file (in the column, so that it covers nothing) and the footer.
export function App() {
  const shell = usePageShell();
  const { lang, t } = useLanguage();
  // Screen readers and the browser's own text handling read the language from the root element.
  useEffect(() => {
    document.documentElement.lang = lang;
  }, [lang]);
  const { setActiveTab } = shell;
  const onSelectTab = useCallback(
    (tab: string) => {
      if (isTabId(tab)) setActiveTab(tab);
    },
    [setActiveTab],
  );
  return (
    <div className="flex h-screen w-full overflow-hidden bg-theme-bg text-slate-900 dark:text-slate-100">
      <StillSidebar activeTab={shell.activeTab} onSelectTab={onSelectTab} />
      <div className="flex min-w-0 flex-1 flex-col">
        <Header {...shell.headerProps} />
        {/* Focusable, so a view without controls still scrolls from the keyboard; named by its view. */}
        <main
          className="main-scroll min-h-0 flex-1 overflow-y-auto"
          tabIndex={0}
          aria-label={t(navEntries.find((entry) => entry.tab === shell.activeTab)?.label ?? 'dashboard')}
          data-testid="main"
        >
          <div className="mx-auto w-full max-w-[80rem] p-6">
            <ViewSlot tab={shell.activeTab} props={shell.viewProps} />
          </div>
        </main>
        <StillFileNotice />
        <Footer platformInfo={shell.platformInfo} />
      </div>
    </div>
  );
}

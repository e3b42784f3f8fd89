// The page's fixed addresses and the opener of external links.
import { invoke } from '@/lib/ipc';

export const productUrl = 'https://www.morlith.com/quorlane';
export const companyUrl = 'https://www.morlith.com';
export const companyHost = 'www.morlith.com';

const allowed = /^(https?:|mailto:|tel:)/i;

// Hands the address to the system's default handler through the program. Only when that fails
// does the page try a new window of its own; the program keeps any such window off its page.
export async function openExternal(url: string): Promise<void> {
  if (!allowed.test(url)) return;
  try {
    await invoke('plugin:opener|open_url', { url });
  } catch {
    window.open(url, '_blank', 'noopener,noreferrer');
  }
}

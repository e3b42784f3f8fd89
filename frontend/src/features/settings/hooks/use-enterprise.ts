// The enterprise card's state: the last status, an upload on demand and its message.
import { useCallback, useState } from 'react';
import { enterpriseSyncNow, useEnterpriseStatus } from '@/features/settings/api/enterprise';
import { errorText } from '@/features/settings/lib/settings-rules';

export interface Message {
  type: 'success' | 'error';
  text: string;
}

const syncMessageMs = 4000;

export function useEnterprise(successText: string) {
  const { data: status, refetch: load } = useEnterpriseStatus();
  const [syncing, setSyncing] = useState(false);
  const [message, setMessage] = useState<Message>();

  const syncNow = useCallback(async () => {
    setSyncing(true);
    setMessage(undefined);
    try {
      const count = await enterpriseSyncNow();
      setMessage({ type: 'success', text: `${successText} (${count})` });
      void load();
      setTimeout(() => setMessage(undefined), syncMessageMs);
    } catch (error) {
      setMessage({ type: 'error', text: errorText(error, 'Sync failed') });
    } finally {
      setSyncing(false);
    }
  }, [load, successText]);

  return { status, syncing, message, syncNow };
}

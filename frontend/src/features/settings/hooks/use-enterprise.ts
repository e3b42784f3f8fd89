// The enterprise card's state: the last status, an upload on demand and its message.
import { useCallback, useEffect, useState } from 'react';
import { enterpriseSyncNow, getEnterpriseStatus } from '@/features/settings/api/enterprise';
import { errorText } from '@/features/settings/lib/settings-rules';
import type { EnterpriseStatus } from '@/types/ipc';

export interface Message {
  type: 'success' | 'error';
  text: string;
}

const syncMessageMs = 4000;

export function useEnterprise(successText: string) {
  const [status, setStatus] = useState<EnterpriseStatus>();
  const [syncing, setSyncing] = useState(false);
  const [message, setMessage] = useState<Message>();

  const load = useCallback(async () => {
    try {
      setStatus(await getEnterpriseStatus());
    } catch (error) {
      console.error('Failed to load enterprise status:', error);
    }
  }, []);

  useEffect(() => {
    // The state is set when the reply arrives, not during the effect.
    // eslint-disable-next-line react-hooks/set-state-in-effect
    void load();
  }, [load]);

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

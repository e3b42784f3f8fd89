// The cloud backup card's state: the last status, sign-in, disconnect, schedule, backup and
// restore, each with its progress flag (cleared on success and failure alike) and its message.
import { useCallback, useEffect, useRef, useState } from 'react';
import {
  backupNow,
  disconnectGoogle,
  notConnected,
  restoreLatest,
  saveBackupSchedule,
  useGoogleStatus,
} from '@/features/settings/api/cloud-drive';
import { beginSignIn, signInUnderWay } from '@/features/settings/hooks/sign-in-flight';
import type { Message } from '@/features/settings/hooks/use-enterprise';
import { errorText } from '@/features/settings/lib/settings-rules';
import type { TranslationKey } from '@/lib/i18n/keys';
import { reportFailure } from '@/lib/report-failure';
import type { GoogleAuthResult, ImportResult } from '@/types/ipc';

export interface CloudInputs {
  t: (key: TranslationKey) => string;
  onImportResult: (result: ImportResult) => void;
  onDataImported: () => void;
  showSaved: () => void;
}

export function useCloudBackup({ t, onImportResult, onDataImported, showSaved }: CloudInputs) {
  const { data: status = notConnected, refetch: refresh, setData: setStatus } = useGoogleStatus();
  const [connecting, setConnecting] = useState(() => signInUnderWay() !== undefined);
  const [backingUp, setBackingUp] = useState(false);
  const [restoring, setRestoring] = useState(false);
  const [confirmingDisconnect, setConfirmingDisconnect] = useState(false);
  const [confirmingRestore, setConfirmingRestore] = useState(false);
  const [message, setMessage] = useState<Message>();
  const mounted = useRef(false);
  const latestT = useRef(t);
  useEffect(() => {
    latestT.current = t;
  });

  // Shows the outcome of a sign-in; a view that has been left meanwhile shows nothing.
  const followSignIn = useCallback(
    async (signIn: Promise<GoogleAuthResult>) => {
      try {
        await signIn;
        if (!mounted.current) return;
        await refresh();
        setMessage({ type: 'success', text: latestT.current('statusConnected') });
      } catch (error) {
        if (!mounted.current) return;
        reportFailure('Google OAuth error:', error);
        setMessage({ type: 'error', text: errorText(error, String(error)) });
      } finally {
        if (mounted.current) setConnecting(false);
      }
    },
    [refresh],
  );

  useEffect(() => {
    mounted.current = true;
    const underWay = signInUnderWay();
    if (underWay) void followSignIn(underWay);
    return () => {
      mounted.current = false;
    };
  }, [followSignIn]);

  const signIn = useCallback(() => {
    setMessage(undefined);
    setConnecting(true);
    void followSignIn(beginSignIn());
  }, [followSignIn]);

  const confirmDisconnect = useCallback(async () => {
    try {
      await disconnectGoogle();
    } catch (error) {
      reportFailure('Failed to disconnect:', error);
      return;
    }
    setConfirmingDisconnect(false);
    await refresh();
    setMessage(undefined);
  }, [refresh]);

  const changeSchedule = useCallback(
    async (schedule: string) => {
      try {
        await saveBackupSchedule(schedule);
      } catch (error) {
        reportFailure('Failed to update schedule:', error);
        return;
      }
      setStatus((current) => ({ ...(current ?? notConnected), backup_schedule: schedule }));
      showSaved();
    },
    [setStatus, showSaved],
  );

  const runBackup = useCallback(async () => {
    setBackingUp(true);
    setMessage(undefined);
    try {
      await backupNow();
      await refresh();
      setMessage({ type: 'success', text: t('backupSuccess') });
    } catch (error) {
      reportFailure('Backup failed:', error);
      setMessage({ type: 'error', text: errorText(error, String(error)) });
    } finally {
      setBackingUp(false);
    }
  }, [refresh, t]);

  const confirmRestore = useCallback(async () => {
    setConfirmingRestore(false);
    setMessage(undefined);
    setRestoring(true);
    try {
      const result = await restoreLatest();
      onImportResult(result);
      await refresh();
      onDataImported();
      setMessage({ type: 'success', text: t('restoreSuccess') });
    } catch (error) {
      reportFailure('Restore failed:', error);
      setMessage({ type: 'error', text: errorText(error, String(error)) });
    } finally {
      setRestoring(false);
    }
  }, [onDataImported, onImportResult, refresh, t]);

  return {
    status,
    connecting,
    backingUp,
    restoring,
    confirmingDisconnect,
    setConfirmingDisconnect,
    confirmingRestore,
    setConfirmingRestore,
    message,
    clearMessage: () => setMessage(undefined),
    signIn,
    confirmDisconnect,
    changeSchedule,
    runBackup,
    confirmRestore,
  };
}

// The short "saved" notice: shown at once, hidden 2 s later.
import { useCallback, useState } from 'react';

const savedNoticeMs = 2000;

export function useSavedNotice() {
  const [saved, setSaved] = useState(false);
  const showSaved = useCallback(() => {
    setSaved(true);
    setTimeout(() => setSaved(false), savedNoticeMs);
  }, []);
  return { saved, showSaved };
}

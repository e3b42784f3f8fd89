// A success or error message of a card. The text is the program's and is shown as text.
import { CheckCircle2, CircleAlert, X } from 'lucide-react';
import type { Message } from '@/features/settings/hooks/use-enterprise';

export function MessageBox({ message, onClose, testId }: { message: Message; onClose?: () => void; testId: string }) {
  const success = message.type === 'success';
  const Icon = success ? CheckCircle2 : CircleAlert;
  return (
    <div
      role={success ? 'status' : 'alert'}
      data-testid={testId}
      data-type={message.type}
      className={`flex items-start gap-2 rounded-xl border px-3 py-2 text-sm ${
        success
          ? 'border-emerald-500/30 bg-emerald-500/10 text-emerald-700 dark:text-emerald-300'
          : 'border-rose-500/30 bg-rose-500/10 text-rose-700 dark:text-rose-300'
      }`}
    >
      <Icon className="mt-0.5 h-4 w-4 shrink-0" aria-hidden />
      <span className="min-w-0 flex-1 break-words" data-testid={`${testId}-text`}>
        {message.text}
      </span>
      {onClose ? (
        <button
          type="button"
          onClick={onClose}
          className="shrink-0 rounded px-1 leading-none hover:bg-slate-500/20"
          aria-label="x"
          data-testid={`${testId}-close`}
        >
          <X className="h-4 w-4" aria-hidden />
        </button>
      ) : null}
    </div>
  );
}

import { StatusPanel } from '@/features/status/components/status-panel';

export function App() {
  return (
    <main className="mx-auto max-w-3xl p-8">
      <h1 className="mb-6 flex items-center gap-3 text-xl font-bold">
        <img src="./app-icon.png" alt="" className="h-8 w-8" />
        Quorlane
      </h1>
      <StatusPanel />
    </main>
  );
}

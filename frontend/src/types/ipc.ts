// Records as the program sends them, with the wire's field names.

export interface CurrentStatus {
  app_name: string;
  window_title: string;
  site_domain: string | null;
  category: string;
  is_idle: boolean;
  is_paused: boolean;
  elapsed_seconds: number;
  current_idle_seconds: number;
}

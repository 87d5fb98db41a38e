export interface DemoUser {
  email: string;
  password: string;
  pin: string;
}

export interface DemoOrganisation {
  orgSlug: string;
  /** By seed key: "owner", "manager", "cashier". */
  users: Record<string, DemoUser>;
}

export type QuilbyServerInfo = { apiBaseUrl: string; demo: DemoOrganisation } | { error: string };

declare module 'vitest' {
  export interface ProvidedContext {
    quilbyServer: QuilbyServerInfo;
  }
}

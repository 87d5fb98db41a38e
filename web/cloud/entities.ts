// The cloud service's records as the shared stores hold them (snake_case, as sent).

export interface User {
  id: string;
  org_id: string;
  name?: string;
  email?: string | null;
  role_name?: string | null;
  /** A list, or its JSON text. */
  permissions?: string[] | string | null;
  enabled_modules?: string[] | null;
  industry_type?: string | null;
  [key: string]: unknown;
}

export interface Outlet {
  id: string;
  name?: string;
  code?: string;
  is_active?: boolean | number;
  timezone?: string;
  [key: string]: unknown;
}

export interface TaxConfig {
  ppn_rate?: number;
  include_tax?: boolean;
  tax_type?: string;
  [key: string]: unknown;
}

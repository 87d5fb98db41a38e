declare const __API_BASE_URL__: string;
declare const __APP_VERSION__: string;
declare const __INTEGRITY_FALLBACK_KEY__: string;
declare const __GATEWAY_DASHBOARD_URL__: string;
declare const __GATEWAY_PRICING_URL__: string;
declare const __GATEWAY_SENDER__: string;
declare const __PRODUCT_WEBSITE__: string;

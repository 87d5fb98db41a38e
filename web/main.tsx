import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './styles.css';
import './shell/app/page.css';
import { AppShell } from './shell/app/AppShell';
import { AppToasts } from './shell/app/AppToasts';
import { ErrorBoundary } from './shell/app/ErrorBoundary';
import { initErrorReporting } from './shell/app/error_reporting';
import { installGlobalErrorHandlers } from './shell/error_log';

initErrorReporting();
installGlobalErrorHandlers();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <ErrorBoundary>
      <AppShell />
    </ErrorBoundary>
    <AppToasts />
  </StrictMode>,
);

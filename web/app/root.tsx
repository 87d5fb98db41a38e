import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import '../styles.css';
import './page.css';
import { installGlobalErrorHandlers } from '../cloud/error_log';
import { AppToaster } from '../ui/app_toaster';
import { AppShell } from './app_shell';
import { ErrorBoundary } from './error_boundary';
import { initErrorReporting } from './error_reporting';

initErrorReporting();
installGlobalErrorHandlers();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <ErrorBoundary>
      <AppShell />
    </ErrorBoundary>
    <AppToaster />
  </StrictMode>,
);

import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './styles.css';
import './app/page.css';
import { AppShell } from './app/app_shell';
import { AppToaster } from './ui/app_toaster';
import { ErrorBoundary } from './app/error_boundary';
import { initErrorReporting } from './app/error_reporting';
import { installGlobalErrorHandlers } from './cloud/error_log';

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

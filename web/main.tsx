import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './styles.css';
import { Splash } from './shell/Splash';

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Splash />
  </StrictMode>,
);

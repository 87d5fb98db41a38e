import { Toaster } from 'react-hot-toast';

/** The toast container: bottom right, 3.2 s, dark translucent cards. */
export function AppToaster() {
  return (
    <Toaster
      position="bottom-right"
      toastOptions={{
        duration: 3200,
        style: {
          background: 'rgba(17, 24, 39, 0.88)',
          color: '#ffffff',
          fontSize: '13px',
          borderRadius: '12px',
          backdropFilter: 'blur(8px)',
        },
        success: { iconTheme: { primary: '#34D399', secondary: '#ffffff' } },
        error: { iconTheme: { primary: '#F87171', secondary: '#ffffff' } },
        loading: { iconTheme: { primary: '#A78BFA', secondary: '#ffffff' } },
      }}
    />
  );
}
